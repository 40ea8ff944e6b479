#include "platform/engines/loaded_engines.hpp"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

#include "platform/engines/engines.hpp"
#include "platform/engines/http_server.hpp"
#include "platform/engines/module_loader.hpp"
#include "platform/foundation/internationalization_engine.hpp"
#include "platform/render/drawing_engine.hpp"

namespace host {
namespace {

// ICU is open only while a run needs it. A single render needs ICU and the drawing libraries one
// after the other, never at once: ICU checks the locale and zone and formats the times while the
// views are built, and Pango and Cairo measure and draw them after. ICU holds about 5 MiB once it
// has formatted a time (the lock-screen card: 5.4 MiB of ICU's libraries and data resident of
// 21.8 MiB), so it is closed when the drawing module is first loaded, and loaded again should the
// run need it once more (the gallery).
class LoadedInternationalizationEngine final : public foundation::InternationalizationEngine {
 public:
  std::optional<foundation::LocaleName> knownLocale(std::string_view identifier) override {
    return call([&](InternationalizationEngine& engine) { return engine.knownLocale(identifier); });
  }

  std::optional<std::string> knownTimeZone(std::string_view identifier) override {
    return call(
        [&](InternationalizationEngine& engine) { return engine.knownTimeZone(identifier); });
  }

  std::string defaultLocaleIdentifier() override {
    return call(
        [](InternationalizationEngine& engine) { return engine.defaultLocaleIdentifier(); });
  }

  std::string format(foundation::Date date, foundation::DateStyle dateStyle,
                     foundation::TimeStyle timeStyle, const std::string& localeIdentifier,
                     const std::string& zoneIdentifier) override {
    return call([&](InternationalizationEngine& engine) {
      return engine.format(date, dateStyle, timeStyle, localeIdentifier, zoneIdentifier);
    });
  }

  std::string version() override {
    return call([](InternationalizationEngine& engine) { return engine.version(); });
  }

  std::uint64_t formattersBuilt() const override {
    return call([](InternationalizationEngine& engine) { return engine.formattersBuilt(); });
  }

  // Closes the module, once every call in progress has returned.
  void release() {
    const std::unique_lock lock(mutex_);
    engine_ = nullptr;
    module_.reset();
  }

 private:
  template <class Call>
  std::invoke_result_t<Call, InternationalizationEngine&> call(Call&& call) const {
    for (;;) {
      {
        const std::shared_lock lock(mutex_);
        if (engine_ != nullptr) return call(*engine_);
      }
      const std::unique_lock lock(mutex_);
      if (engine_ == nullptr) {
        // A failed load throws here and leaves nothing behind, so the next call tries again.
        auto module = std::make_unique<LoadedModule>(internationalizationModule);
        engine_ = &module->engine<InternationalizationModuleEntry>(internationalizationEntry);
        module_ = std::move(module);
      }
    }
  }

  mutable std::shared_mutex mutex_;
  mutable std::unique_ptr<LoadedModule> module_;
  mutable InternationalizationEngine* engine_ = nullptr;
};

// Never destroyed: a module closed during the process's exit could still be in use by another
// static's destructor.
LoadedInternationalizationEngine& loadedInternationalization() {
  static auto* engine = new LoadedInternationalizationEngine;
  return *engine;
}

// Loads the drawing module the first time either job is asked for. A method added to the text
// measurer or the painter needs nothing here: the module's own objects are handed out.
class LoadedDrawingEngine final : public render::DrawingEngine {
 public:
  text::TextMeasurer& textMeasurer() override { return loaded().textMeasurer(); }
  render::Painter& painter() override { return loaded().painter(); }

 private:
  static render::DrawingEngine& loaded() {
    // A failed load throws out of the initialiser, so the next call tries again.
    static render::DrawingEngine& engine = load();
    return engine;
  }

  static render::DrawingEngine& load() {
    loadedInternationalization().release();
    // Open for the life of the process: the text library's worker threads run until exit.
    static LoadedModule* const module = new LoadedModule(drawingModule);
    return module->engine<DrawingModuleEntry>(drawingEntry);
  }
};

class LoadedHttpServerEngine final : public HttpServerEngine {
 public:
  std::unique_ptr<HttpServer> start(const std::string& address, int port,
                                    const HttpServerLimits& limits) override {
    return loaded().start(address, port, limits);
  }

 private:
  static HttpServerEngine& loaded() {
    // Open for the life of the process, as the drawing module is.
    static LoadedModule* const module = new LoadedModule(httpServerModule);
    static HttpServerEngine& engine = module->engine<HttpServerModuleEntry>(httpServerEntry);
    return engine;
  }
};

}  // namespace

void useLoadedEngines() {
  // Never destroyed, as the internationalization engine is.
  foundation::useInternationalization(loadedInternationalization());
  render::useDrawing(*new LoadedDrawingEngine);
  useHttpServer(*new LoadedHttpServerEngine);
}

}  // namespace host
