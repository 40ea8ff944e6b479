#pragma once

// The version of the shapes of the JSON documents the tool writes (inspect, the references' trees
// and renderer, doctor --json, verify --json, ...), each document's first key `schemaVersion`. It
// goes up when a key changes meaning or goes away, so a script can refuse a shape it does not know;
// a key added beside the others keeps it.

namespace host {

inline constexpr int kSchemaVersion = 1;

}  // namespace host
