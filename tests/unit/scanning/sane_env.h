// A private SANE configuration naming only the `test` backend, and a private config home
// for the stored default scanner, so no test ever sees a real device or the user's files.
// libsane reads SANE_CONFIG_DIR once per process, so the folder is made once and its files
// are rewritten for each case; the backends read them again at every sane_init.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

class SaneTestEnv {
public:
  // overrides: test.conf options on top of the basic set; withBackend false: no devices.
  explicit SaneTestEnv(const std::map<std::string, std::string>& overrides = {}, bool withBackend = true) {
    static ProcessFolder folder;
    m_root = folder.path;
    char tmpl[] = "/tmp/kv-config-XXXXXX";
    m_config = ::mkdtemp(tmpl);
    std::ofstream(m_root + "/sane/dll.conf") << (withBackend ? "test\n" : "");
    std::map<std::string, std::string> conf = {
        {"number_of_devices", "2"},
        {"mode", "Color"},
        {"depth", "8"},
        {"three-pass", "false"},
        {"hand-scanner", "false"},
        {"resolution", "75.0"},
        {"test-picture", "\"Grid\""},
        {"read-status-code", "\"Default\""},
        {"geometry_min", "0.0"},
        {"geometry_max", "200.0"},
        {"geometry_quant", "1.0"},
        {"read-delay", "false"},
    };
    for (const auto& [k, v] : overrides) conf[k] = v;
    std::ofstream out(m_root + "/sane/test.conf");
    for (const auto& [k, v] : conf) out << k << " " << v << "\n";
    out.close();
    ::setenv("SANE_CONFIG_DIR", (m_root + "/sane").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
  }
  ~SaneTestEnv() {
    std::error_code ec;
    std::filesystem::remove_all(m_config, ec);
  }
  const std::string& Root() const { return m_root; }
  std::string SaneDir() const { return m_root + "/sane"; }
  std::string ConfigHome() const { return m_config; }

private:
  struct ProcessFolder {
    ProcessFolder() {
      char tmpl[] = "/tmp/kv-sane-XXXXXX";
      path = ::mkdtemp(tmpl);
      std::filesystem::create_directories(path + "/sane");
    }
    ~ProcessFolder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    std::string path;
  };
  std::string m_root;
  std::string m_config;
};
