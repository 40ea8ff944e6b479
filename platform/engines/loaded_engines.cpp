// The engines of the executable, each loaded from its module the first time a run asks for it: a
// data request without --locale or --time-zone loads none.

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

#include "platform/engines/engines.hpp"
#include "platform/engines/module_loader.hpp"
#include "platform/host/address_space.hpp"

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

render::DrawingEngine& loadDrawingEngine() {
  loadedInternationalization().release();
  // Open for the life of the process: the text library's worker threads run until exit.
  static LoadedModule* const module = new LoadedModule(drawingModule);
  return module->engine<DrawingModuleEntry>(drawingEntry);
}

}  // namespace

EngineSource engineSource() {
  return EngineSource::loaded;
}

HttpServerEngine& httpServerEngine() {
  // Open for the life of the process, as the drawing module is.
  static LoadedModule* const module = new LoadedModule(httpServerModule);
  static HttpServerEngine& engine = module->engine<HttpServerModuleEntry>(httpServerEntry);
  return engine;
}

}  // namespace host

namespace foundation {

InternationalizationEngine& internationalization() {
  return host::loadedInternationalization();
}

}  // namespace foundation

namespace render {

DrawingEngine& drawingEngine() {
  // Checked before the module loads: the font libraries cannot fail cleanly for want of it.
  static const bool roomToDraw =
      (host::requireAddressSpace(host::drawingAddressSpace, "draw"), true);
  (void)roomToDraw;
  // A failed load throws out of the initialiser, so the next call tries again.
  static DrawingEngine& engine = host::loadDrawingEngine();
  return engine;
}

}  // namespace render
