#pragma once

// The app group's shared store as a test arranges it: a fresh containers root for each test, and
// the ways the host app can have left "group.toval" (no container, a container with no store, a
// store written by foundation's writer, raw bytes, a committed fixture file).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/foundation/property_list_value.hpp"
#include "platform/foundation/property_list_writer.hpp"
#include "platform/foundation/user_defaults.hpp"

namespace toval::testing {

class SharedStore {
 public:
  SharedStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "toval-data-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    foundation::UserDefaults::setContainersRoot(root_);
  }
  ~SharedStore() {
    foundation::UserDefaults::setContainersRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SharedStore(const SharedStore&) = delete;
  SharedStore& operator=(const SharedStore&) = delete;

  std::filesystem::path container() const { return root_ / "group.toval"; }
  std::filesystem::path storePath() const {
    return container() / "Library" / "Preferences" / "group.toval.plist";
  }

  void createContainer() const { std::filesystem::create_directories(container()); }
  void writeBytes(const std::string& bytes) const {
    std::filesystem::create_directories(storePath().parent_path());
    std::ofstream(storePath(), std::ios::binary) << bytes;
  }
  void write(const foundation::PropertyListValue::Dictionary& values) const {
    writeBytes(foundation::writeBinaryPropertyList(values));
  }

 private:
  std::filesystem::path root_;
};

// What the host app left behind.
using Arrangement = std::function<void(const SharedStore&)>;

inline Arrangement noContainer() {
  return [](const SharedStore&) {};
}
inline Arrangement containerWithoutStore() {
  return [](const SharedStore& store) { store.createContainer(); };
}
inline Arrangement stored(foundation::PropertyListValue::Dictionary values) {
  return [values = std::move(values)](const SharedStore& store) { store.write(values); };
}
inline Arrangement storeBytes(std::string bytes) {
  return [bytes = std::move(bytes)](const SharedStore& store) { store.writeBytes(bytes); };
}
inline Arrangement fixture(const char* name) {
  return [name](const SharedStore& store) {
    const auto path = std::filesystem::path(TOVAL_SOURCE_DIR) / "tests/home/data/fixtures" / name;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing fixture " << path;
    store.writeBytes(std::string(std::istreambuf_iterator<char>(in), {}));
  };
}

}  // namespace toval::testing
