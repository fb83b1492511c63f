#pragma once

// Reads tests/fixtures/crypt/vectors.txt (made by make_vectors.py with qpdf):
// blocks of "name value" lines, each block starting with "case NAME".

#include <fstream>
#include <map>
#include <string>
#include <vector>

struct CryptVectorCase {
    std::string name;
    std::map<std::string, std::string> values;

    const std::string& get(const std::string& key) const
    {
        static const std::string none;
        auto it = values.find(key);
        return it == values.end() ? none : it->second;
    }
    bool has(const std::string& key) const { return values.count(key) != 0; }
};

inline std::string cryptHexToBytes(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back((char)std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

inline std::vector<CryptVectorCase> loadCryptVectors()
{
    std::vector<CryptVectorCase> cases;
    std::ifstream in(std::string(VC_FIXTURES_DIR) + "/crypt/vectors.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        size_t sp = line.find(' ');
        std::string key = line.substr(0, sp);
        std::string value = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        if (key == "case") {
            cases.push_back(CryptVectorCase{value, {}});
        } else if (!cases.empty()) {
            cases.back().values[key] = value;
        }
    }
    return cases;
}

inline const CryptVectorCase* findCryptVector(const std::vector<CryptVectorCase>& cases,
                                              const std::string& name)
{
    for (const CryptVectorCase& c : cases) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}
