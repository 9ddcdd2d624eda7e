#pragma once

#include <string>
#include <vector>

// One top-level key of a YAML document and its value, a text or a list of
// texts, as yaml-cpp writes it. yaml-cpp is the module movrant-yaml.so,
// loaded with the first frame script (base/Modules.h).
struct YamlKey {
    std::string key;
    bool isList = false;
    std::vector<std::string> items;  // a text value is the one item
};

// The module's entry point, by name and type.
inline constexpr char YAML_MODULE[] = "movrant-yaml.so";
inline constexpr char YAML_KEY_ENTRY[] = "movrantYamlOfKey";
extern "C" {
using YamlOfKeyFunction = void(const YamlKey &key, std::string *yaml);
}
