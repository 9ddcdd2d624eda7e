// The module movrant-yaml.so: YamlKey written by yaml-cpp. It uses yaml-cpp
// alone, no part of the tool, so that it loads into any program built with
// the tool.
#include "YamlKeyWriter.h"

#include <yaml-cpp/yaml.h>

extern "C" __attribute__((visibility("default"))) void movrantYamlOfKey(const YamlKey &key, std::string *yaml)
{
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << key.key << YAML::Value;
    if (key.isList) {
        out << YAML::BeginSeq;
        for (const std::string &item : key.items)
            out << item;
        out << YAML::EndSeq;
    } else {
        out << (key.items.empty() ? std::string() : key.items.front());
    }
    out << YAML::EndMap;
    *yaml = out.c_str();
}
