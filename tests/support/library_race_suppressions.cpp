// Linked into every program of racing threads. GLib's mutexes are futexes that ThreadSanitizer
// cannot see, and Pango sorts fonts on a GLib worker thread, so it reports races inside the
// uninstrumented libraries and between them and their own workers; GObject's recursive type lock,
// taken while drawing text, reads to it as a mutex locked twice. Reports with a frame in these
// libraries are set aside; everything in our own frames (the store reader, the measurer's pool and
// cache, the palette, the gallery's writers) stays checked.

extern "C" const char* __tsan_default_suppressions() {
  return "race:libglib-2.0.so\n"
         "race:libgobject-2.0.so\n"
         "race:libpango-1.0.so\n"
         "race:libpangoft2-1.0.so\n"
         "race:libpangocairo-1.0.so\n"
         "race:libfontconfig.so\n"
         "race:libharfbuzz.so\n"
         "race:libfreetype.so\n"
         "race:libcairo.so\n"
         "race:libpixman-1.so\n"
         "mutex:libgobject-2.0.so\n"
         "mutex:libglib-2.0.so\n"
         "called_from_lib:libglib-2.0.so\n"
         "called_from_lib:libpangoft2-1.0.so\n"
         "called_from_lib:libfontconfig.so\n";
}
