#include "platform/text/pango/font_library.hpp"

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace text {
namespace {

void checkReadable(const FontFile& file) {
  std::ifstream in(file.path, std::ios::binary);
  if (!in)
    throw FontError("text: font file missing or unreadable: " + file.path + " (install " +
                    file.package + ")");
}

// Pango's first font map loads fontconfig's default configuration, every installed font, unless a
// current one is set (on a thread of its own, at any time later), and Cairo falls back on the
// current one: so from the first library on, one of ours stays current. Ours is the only use of
// fontconfig in the process; a program measuring one Arabic text took 20 ms instead of 31 (whole
// process, mean of 300 runs). At exit the current one is let go, so that nothing of fontconfig's
// outlives the process's libraries.
class CurrentConfiguration {
 public:
  static void add(FcConfig* config) {
    std::lock_guard lock(mutex());
    live().push_back(config);
    if (current()) return;
    setCurrent(config);
    std::atexit([] {
      std::lock_guard atExit(mutex());
      setCurrent(nullptr);
    });
  }
  // The configuration of a library that is gone stays current (fontconfig holds it) until another
  // library's replaces it or the process ends.
  static void remove(FcConfig* config) {
    std::lock_guard lock(mutex());
    std::erase(live(), config);
    if (current() == config && !live().empty()) setCurrent(live().front());
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<FcConfig*>& live() {
    static std::vector<FcConfig*> configs;
    return configs;
  }
  static FcConfig*& current() {
    static FcConfig* config = nullptr;
    return config;
  }
  static void setCurrent(FcConfig* config) {
    FcConfigSetCurrent(config);
    current() = config;
  }
};

// Pango 1.50 keeps its reference on the configuration past the font map's end unless it is given
// back first, and shutting down breaks the cycle between the map and its fonts. A font sort still
// running on Pango's worker thread holds the map, the configuration and its fonts until it ends,
// so the map is waited for (a sort over our few faces takes well under a millisecond; the wait is
// bounded all the same).
void release(PangoFontMap* fontMap) {
  struct Finalized {
    std::mutex mutex;
    std::condition_variable done;
    bool finalized = false;
  };
  auto finalized = std::make_shared<Finalized>();
  g_object_weak_ref(
      G_OBJECT(fontMap),
      [](gpointer data, GObject*) {
        auto* state = static_cast<std::shared_ptr<Finalized>*>(data);
        {
          std::lock_guard lock((*state)->mutex);
          (*state)->finalized = true;
        }
        (*state)->done.notify_all();
        delete state;
      },
      new std::shared_ptr<Finalized>(finalized));
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fontMap), nullptr);
  pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(fontMap));
  g_object_unref(fontMap);
  std::unique_lock lock(finalized->mutex);
  finalized->done.wait_for(lock, std::chrono::seconds(2), [&] { return finalized->finalized; });
}

// The faces, scanned once into fontconfig's cache in a folder of ours: scanning our six files took
// 7.7 million instructions of a medium render's 97 (FcFreeTypeQueryAll, callgrind), reading their
// cache a small part of that. The folder holds links to the files and is named after their paths,
// sizes and times, so a changed file makes a new one; it is made whole under another name and
// renamed, so runs starting together never see half of it. Outlines unhinted, as drawn.
namespace fs = std::filesystem;

std::optional<fs::path> cacheRoot() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
    return fs::path(xdg) / "toval-widgets";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return fs::path(home) / ".cache" / "toval-widgets";
  return std::nullopt;
}

std::optional<fs::path> linkedFaces(const fs::path& root, const FontFaces& faces) {
  std::string key;
  for (const auto& file : faces.files) {
    struct stat info {};
    if (::stat(file.path.c_str(), &info) != 0) return std::nullopt;
    key += file.path + '\n' + std::to_string(info.st_size) + '\n' +
           std::to_string(info.st_mtim.tv_sec) + '.' + std::to_string(info.st_mtim.tv_nsec) + '\n';
  }
  char name[32];
  std::snprintf(name, sizeof name, "faces-%016zx", std::hash<std::string>{}(key));
  const fs::path folder = root / name;
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  const fs::path making = root / (std::string(name) + ".making-" + std::to_string(::getpid()));
  fs::create_directories(making, error);
  if (error) return std::nullopt;
  for (std::size_t i = 0; i < faces.files.size(); ++i) {
    const fs::path target = faces.files[i].path;
    fs::create_symlink(target, making / (std::to_string(i) + "-" + target.filename().string()),
                       error);
    if (error) break;
  }
  if (!error) fs::rename(making, folder, error);
  if (error) fs::remove_all(making, error);  // another run's folder, made meanwhile, stands
  return fs::is_directory(folder, error) ? std::optional(folder) : std::nullopt;
}

bool plainPath(std::string_view path) {
  return path.find_first_of("<>&\"'") == std::string_view::npos;
}

// Whether the faces came from the cache; otherwise `config` is as it was given.
bool addCachedFaces(FcConfig* config, const FontFaces& faces) {
  const std::optional<fs::path> root = cacheRoot();
  if (!root) return false;
  const std::optional<fs::path> folder = linkedFaces(*root, faces);
  if (!folder) return false;
  const std::string cache = (*root / "fontconfig").string();
  if (!plainPath(cache)) return false;
  const std::string conf = "<fontconfig><cachedir>" + cache + "</cachedir></fontconfig>";
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(conf.c_str()),
                                      FcFalse))
    return false;
  if (!FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder->c_str())))
    return false;
  FcFontSet* added = FcConfigGetFonts(config, FcSetApplication);
  return added && added->nfont >= static_cast<int>(faces.files.size());
}

// Hinting off in every pattern, so that FreeType loads outlines as designed whatever Cairo's
// options say (FT_LOAD_NO_HINTING).
void unhinted(FcConfig* config) {
  FcConfigParseAndLoadFromMemory(config,
                                 reinterpret_cast<const FcChar8*>(
                                     "<fontconfig><match target=\"pattern\"><edit name=\"hinting\" "
                                     "mode=\"assign\"><bool>false</bool></edit></match>"
                                     "<match target=\"font\"><edit name=\"hinting\" "
                                     "mode=\"assign\"><bool>false</bool></edit></match>"
                                     "</fontconfig>"),
                                 FcFalse);
}

GLogWriterOutput exitOnFatal(GLogLevelFlags level, const GLogField* fields, gsize count,
                             gpointer data) {
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL)) == 0)
    return g_log_writer_default(level, fields, count, data);
  const char* message = "a fatal error";
  for (gsize i = 0; i < count; ++i) {
    if (std::string_view(fields[i].key) == "MESSAGE" && fields[i].length < 0)
      message = static_cast<const char*>(fields[i].value);
  }
  // Only what is safe wherever GLib stopped: no allocation, no lock, no exit handlers.
  std::fprintf(stderr, "%s: error: the font library stopped: %s\n", program_invocation_short_name,
               message);
  std::fflush(stderr);
  ::_exit(1);
}

}  // namespace

FontContexts::~FontContexts() {
  for (PangoContext* c : contexts_)
    if (c) g_object_unref(c);
  if (fontMap_) release(fontMap_);
}

FontLibrary::FontLibrary(const FontFaces& faces) {
  reportFatalGLibErrorsAsExit();
  for (const auto& file : faces.files) checkReadable(file);
  config_ = FcConfigCreate();
  if (!config_) throw FontError("text: fontconfig failed to start");
  unhinted(config_);
  if (!FcConfigBuildFonts(config_)) throw FontError("text: fontconfig failed to start");
  if (addCachedFaces(config_, faces)) {
    CurrentConfiguration::add(config_);
    return;
  }
  // No cache folder (no home, a read-only one): the files scanned as they are.
  FcConfigAppFontClear(config_);
  for (const auto& file : faces.files) {
    if (!FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(file.path.c_str()))) {
      FcConfigDestroy(config_);
      throw FontError("text: not a font file: " + file.path);
    }
  }
  CurrentConfiguration::add(config_);
}

FontLibrary::~FontLibrary() {
  CurrentConfiguration::remove(config_);
  FcConfigDestroy(config_);
}

std::unique_ptr<FontContexts> FontLibrary::makeContexts() const {
  std::unique_ptr<FontContexts> made(new FontContexts);
  made->fontMap_ = pango_cairo_font_map_new();
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made->fontMap_), config_);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  for (const Direction d : {Direction::leftToRight, Direction::rightToLeft}) {
    PangoContext* context = pango_font_map_create_context(made->fontMap_);
    made->contexts_[d == Direction::rightToLeft] = context;
    pango_context_set_base_dir(
        context, d == Direction::rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_cairo_context_set_font_options(context, options);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string("en"));
  }
  cairo_font_options_destroy(options);
  return made;
}

void reportFatalGLibErrorsAsExit() {
  // GLib takes one writer for the process, and only before it first logs.
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(exitOnFatal, nullptr, nullptr); });
}

}  // namespace text
