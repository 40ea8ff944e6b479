// The engines of the executable, each loaded from its module the first time a run asks for it: a
// data request never loads either, and a home-screen render never loads ICU. Each engine here
// calls its module's table and throws again, on this side, what the module caught.

#include "platform/foundation/internationalization_engine.hpp"
#include "platform/host/modules/module_error.hpp"
#include "platform/host/modules/module_interface.hpp"
#include "platform/host/modules/module_loader.hpp"
#include "platform/render/drawing_engine.hpp"

namespace host {
namespace {

template <class Table>
const Table& loadTable(const char* module, const char* entry) {
  return *static_cast<const Table*>(loadModuleTable(module, entry));
}

class LoadedInternationalizationEngine final : public foundation::InternationalizationEngine {
 public:
  explicit LoadedInternationalizationEngine(const InternationalizationTable& table)
      : table_(table) {}

  std::string format(foundation::Date date, foundation::DateStyle dateStyle,
                     foundation::TimeStyle timeStyle, const std::string& localeIdentifier,
                     const std::string& zoneIdentifier) override {
    return callModule(table_.format, date, dateStyle, timeStyle, localeIdentifier, zoneIdentifier);
  }

  std::uint64_t formattersBuilt() const override { return table_.formattersBuilt(); }

  std::string defaultLocaleIdentifier() override {
    return callModule(table_.defaultLocaleIdentifier);
  }

  std::optional<std::string> localeIdentifierForLanguageTag(std::string_view tag) override {
    return callModule(table_.localeIdentifierForLanguageTag, tag);
  }

 private:
  const InternationalizationTable& table_;
};

class LoadedMeasurer final : public text::TextMeasurer {
 public:
  explicit LoadedMeasurer(const DrawingTable& table) : table_(table) {}

  text::TextMeasurement measure(const text::TextRequest& request) override {
    return callModule(table_.measure, request);
  }

 private:
  const DrawingTable& table_;
};

class LoadedDrawingEngine final : public render::DrawingEngine {
 public:
  explicit LoadedDrawingEngine(const DrawingTable& table) : table_(table), measurer_(table) {}

  text::TextMeasurer& textMeasurer() override { return measurer_; }

  std::string encodePng(const render::DisplayList& list, foundation::Size pointSize,
                        double scale) override {
    return callModule(table_.encodePng, list, pointSize, scale);
  }

  std::string encodeSvg(const render::DisplayList& list, foundation::Size pointSize) override {
    return callModule(table_.encodeSvg, list, pointSize);
  }

  std::string animatePngs(const std::vector<std::string>& framePngs, double frameSeconds) override {
    return callModule(table_.animatePngs, framePngs, frameSeconds);
  }

 private:
  const DrawingTable& table_;
  LoadedMeasurer measurer_;
};

}  // namespace
}  // namespace host

namespace foundation {

InternationalizationEngine& internationalization() {
  // A failed load throws out of the initialiser, so the next call tries again.
  static host::LoadedInternationalizationEngine engine(
      host::loadTable<host::InternationalizationTable>(host::internationalizationModule,
                                                       host::internationalizationEntry));
  return engine;
}

}  // namespace foundation

namespace render {

DrawingEngine& drawingEngine() {
  static host::LoadedDrawingEngine engine(
      host::loadTable<host::DrawingTable>(host::drawingModule, host::drawingEntry));
  return engine;
}

}  // namespace render
