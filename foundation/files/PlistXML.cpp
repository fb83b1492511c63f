// The XML form of property lists, parsed with pugixml.
#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVCLocale.h"
#include "foundation/files/Plist.h"
#include "foundation/text/QVCharString.h"

namespace {

// Deeper nesting than any real property list; the walk is recursive.
constexpr int kMaxDepth = 512;

std::string firstChildText(const pugi::xml_node& node)
{
    pugi::xml_node child = node.first_child();
    return child ? std::string(child.value()) : std::string();
}

Plist::Object parseNode(const pugi::xml_node& node, int depth)
{
    if (depth > kMaxDepth) {
        throw Plist::Error("Plist: nesting too deep");
    }
    const char* name = node.name();
    if (strcmp(name, "dict") == 0) {
        Plist::dictionary_type dict;
        pugi::xml_node child = node.first_child();
        while (child) {
            if (strcmp(child.name(), "key") != 0) {
                throw Plist::Error("Plist: XML dictionary key expected but not found");
            }
            std::string key = firstChildText(child);
            pugi::xml_node value = child.next_sibling();
            if (!value) {
                throw Plist::Error("Plist: XML dictionary value expected for key " + key +
                                   "but not found");
            }
            if (strcmp(value.name(), "key") == 0) {
                throw Plist::Error("Plist: XML dictionary value expected for key " + key +
                                   "but found another key node");
            }
            dict[key] = parseNode(value, depth + 1);
            child = value.next_sibling();
        }
        return Plist::Object(std::move(dict));
    }
    if (strcmp(name, "array") == 0) {
        Plist::array_type array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            array.push_back(parseNode(child, depth + 1));
        }
        return Plist::Object(std::move(array));
    }
    if (strcmp(name, "string") == 0) {
        return Plist::Object(firstChildText(node));
    }
    if (strcmp(name, "integer") == 0) {
        // strtoll is atoll without its undefined behaviour on overflow (it saturates).
        std::string text = firstChildText(node);
        long long value = strtoll(text.c_str(), nullptr, 10);
        return Plist::Object(value);
    }
    if (strcmp(name, "real") == 0) {
        std::string text = firstChildText(node);
        double value = strtod_l(text.c_str(), nullptr, qv_c_locale());
        return Plist::Object(value);
    }
    if (strcmp(name, "true") == 0) {
        return Plist::Object(true);
    }
    if (strcmp(name, "false") == 0) {
        return Plist::Object(false);
    }
    if (strcmp(name, "data") == 0) {
        std::string text = firstChildText(node);
        return Plist::Object(Plist::Base64Helper::base64Decode(text.c_str()));
    }
    if (strcmp(name, "date") == 0) {
        Plist::Date date;
        date.setTimeFromXMLConvention(firstChildText(node));
        return Plist::Object(date);
    }
    throw Plist::Error(std::string("Plist: XML unknown node type ") + name);
}

} // namespace

void PlistXMLReader::readPlist(const char* data, long long size, Plist::Object& out)
{
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer(data, static_cast<size_t>(size), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        throw Plist::Error(std::string("Plist: XML parsed with error ") + result.description());
    }
    pugi::xml_node root = doc.child("plist").first_child();
    out = parseNode(root, 0);
}
