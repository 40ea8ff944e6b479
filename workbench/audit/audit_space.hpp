#pragma once

// Everything a variant of the audit is drawn from, made once for a run: the grids of the
// presentations' axes, the stores and state records (audit_inputs.hpp), the string tables of the
// locale axis (the pseudo-locale's made from the keys the extension's views look up), and the
// run's instant and zone. A variant is drawn in a world of its own, on any thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_world.hpp"
#include "platform/host/surface.hpp"
#include "platform/widgetkit/widget_configuration.hpp"
#include "workbench/audit/audit.hpp"
#include "workbench/audit/audit_inputs.hpp"
#include "workbench/audit/audit_variants.hpp"

namespace host {

class AuditSpace {
 public:
  // `world` gives the instant (its clock's now when it has none fixed) and the zone.
  AuditSpace(const std::vector<widgetkit::WidgetDescription>& widgets, const HostWorld& world,
             AuditAxes axes, unsigned threads);

  const AuditAxes& axes() const { return axes_; }
  const std::vector<VariantSpace>& spaces() const { return spaces_; }
  const AuditPresentation& presentationOf(VariantKey variant) const;

  HostWorld worldOf(VariantKey variant) const;
  // Lays the variant out and records its drawing; draws no pixel.
  Surface draw(VariantKey variant) const;
  // The variant in the output's words, without the files a command needs.
  SmallestInput inputOf(VariantKey variant) const;

  // The pseudo-locale's entries; empty when the locale axis does not hold it.
  const std::map<std::string, std::string>& pseudoEntries() const { return pseudoEntries_; }
  const AuditInputs& inputs() const { return *inputs_; }
  std::size_t storeOf(VariantKey variant) const;
  std::size_t instantOf(VariantKey variant) const;

 private:
  std::size_t position(VariantKey variant, AxisKind kind, std::size_t storeAxis = 0) const;
  void makePseudoTable();

  AuditAxes axes_;
  std::vector<VariantSpace> spaces_;
  HostWorld base_;
  const widgetkit::StaticWidgetDescription* home_ = nullptr;
  const widgetkit::ActivityWidgetDescription* activity_ = nullptr;
  std::unique_ptr<AuditInputs> inputs_;
  std::vector<std::shared_ptr<const ui::StringTable>> tables_;  // by locale
  std::map<std::string, std::string> pseudoEntries_;
};

}  // namespace host
