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
    ModuleError error;
    std::string text =
        table_.format(date, dateStyle, timeStyle, localeIdentifier, zoneIdentifier, error);
    rethrow(error);
    return text;
  }

  std::uint64_t formattersBuilt() const override { return table_.formattersBuilt(); }

  std::string defaultLocaleIdentifier() override {
    ModuleError error;
    std::string identifier = table_.defaultLocaleIdentifier(error);
    rethrow(error);
    return identifier;
  }

  std::optional<std::string> localeIdentifierForLanguageTag(std::string_view tag) override {
    ModuleError error;
    std::optional<std::string> identifier = table_.localeIdentifierForLanguageTag(tag, error);
    rethrow(error);
    return identifier;
  }

 private:
  const InternationalizationTable& table_;
};

class LoadedMeasurer final : public text::TextMeasurer {
 public:
  explicit LoadedMeasurer(const DrawingTable& table) : table_(table) {}

  text::TextMeasurement measure(const text::TextRequest& request) override {
    ModuleError error;
    text::TextMeasurement measurement = table_.measure(request, error);
    rethrow(error);
    return measurement;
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
    ModuleError error;
    std::string bytes = table_.encodePng(list, pointSize, scale, error);
    rethrow(error);
    return bytes;
  }

  std::string encodeSvg(const render::DisplayList& list, foundation::Size pointSize) override {
    ModuleError error;
    std::string bytes = table_.encodeSvg(list, pointSize, error);
    rethrow(error);
    return bytes;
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
