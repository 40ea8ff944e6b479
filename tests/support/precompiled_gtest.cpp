// The unit that GoogleTest's precompiled header for the test programs is made with
// (cmake/TovalTargets.cmake); it holds nothing else.
