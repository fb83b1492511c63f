#pragma once
// Helpers shared by the stream decoder tests.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

// Everything the stream gives after a reset, one getChar at a time.
inline std::string readAll(Stream* s)
{
    s->reset();
    std::string out;
    int c;
    while ((c = s->getChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Everything the stream gives after a reset, through getBlock in blocks of blockSize bytes.
inline std::string readBlocks(Stream* s, int blockSize)
{
    s->reset();
    std::string out;
    std::vector<char> buf(static_cast<size_t>(blockSize));
    int n;
    while ((n = s->getBlock(buf.data(), blockSize)) > 0) {
        out.append(buf.data(), static_cast<size_t>(n));
    }
    return out;
}

// The whole content of a file under the fixtures' streams/ folder.
inline std::string fixture(const std::string& name)
{
    std::ifstream f(std::string(VC_FIXTURES_DIR) + "/streams/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// zlib's own compression of in: an encoder independent of the decoder under test.
inline std::string zcompress(const std::string& in, int level = 9)
{
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    std::string out(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n,
                        reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()),
                        level),
              Z_OK);
    out.resize(n);
    return out;
}

// A string of the given byte values.
inline std::string bytes(std::initializer_list<int> v)
{
    std::string s;
    for (int b : v) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

// A MemStream over the bytes of data, which must outlive it. The caller owns the stream (a
// filter given it takes it over).
inline MemStream* memStreamOver(std::string& data)
{
    return new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr);
}

// A case name as a test name: only letters, digits and '_' are allowed there.
inline std::string testName(std::string n)
{
    for (char& c : n) {
        c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return n;
}

// Names the tests of a parameterised table after each case's name field.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return testName(info.param.name);
}
