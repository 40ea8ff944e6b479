#pragma once

// The platform's extension entry. The process starts here; it runs the host for whatever bundle the
// extension hands over from its exported entry, and its result is the process's exit status.

extern "C" int NSExtensionMain(int argc, char** argv);

// The extension's exported entry (the phone's `main` of a widget extension, which C++ keeps for the
// C runtime): it hands its widget bundle to the host.
int extensionMain();
