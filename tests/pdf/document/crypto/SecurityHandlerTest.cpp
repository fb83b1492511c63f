#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/document/crypto/StandardSecurityHandler.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

// Parses one object from text (no table: references stay references).
class ParsedObject {
public:
    explicit ParsedObject(std::string textA) : text(std::move(textA))
    {
        Stream* s = new MemStream(text.data(), 0, static_cast<unsigned int>(text.size()), nullptr);
        Parser parser(nullptr, new Lexer(nullptr, s), false);
        parser.getObj(&obj);
    }
    ~ParsedObject() { obj.free(); }
    ParsedObject(const ParsedObject&) = delete;
    ParsedObject& operator=(const ParsedObject&) = delete;

    Object* get() { return &obj; }

private:
    std::string text;
    Object obj;
};

std::string hexBytes(int n)
{
    return "<" + std::string(static_cast<size_t>(2 * n), '0') + ">";
}

// An encryption dictionary with key strings of the right sizes for the revision.
std::string encryptDict(const std::string& entries, int keyLen = 32)
{
    return "<< /Filter /Standard /O " + hexBytes(keyLen) + " /U " + hexBytes(keyLen) + " /P -4 " +
           entries + " >>";
}

std::string aes256Dict(int revision)
{
    return "<< /Filter /Standard /V 5 /R " + std::to_string(revision) + " /Length 256 /O " +
           hexBytes(48) + " /U " + hexBytes(48) + " /OE " + hexBytes(32) + " /UE " + hexBytes(32) +
           " /P -4 /CF << /StdCF << /CFM /AESV3 /Length 32 >> >> " + "/StmF /StdCF /StrF /StdCF >>";
}

struct ParamCase {
    const char* name;
    std::string dict;
    bool ok;
    bool unencrypted;
    int version;
    int revision;
    int keyLength;
    CryptAlgorithm algorithm;
    const char* message; // reported exactly once, or null for no message at all
};

TEST(StandardSecurityHandlerTest, ReadsParameters)
{
    const ParamCase cases[] = {
        {"R2 keeps 5 bytes whatever Length says", encryptDict("/V 1 /R 2 /Length 128"), true, false,
         1, 2, 5, cryptRC4, nullptr},
        {"R3 Length 128", encryptDict("/V 2 /R 3 /Length 128"), true, false, 2, 3, 16, cryptRC4,
         nullptr},
        {"R3 Length 256 is cut to 16", encryptDict("/V 2 /R 3 /Length 256"), true, false, 2, 3, 16,
         cryptRC4, nullptr},
        {"AESV2 crypt filter",
         encryptDict("/V 4 /R 4 /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> /StmF /StdCF "
                     "/StrF /StdCF"),
         true, false, 2, 3, 16, cryptAES, nullptr},
        {"V2 crypt filter",
         encryptDict("/V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /V2 >> >> /StmF /StdCF "
                     "/StrF /StdCF"),
         true, false, 2, 3, 16, cryptRC4, nullptr},
        {"different stream and string filters",
         encryptDict("/V 4 /R 4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF /StrF /Other"),
         false, false, 4, 4, 5, cryptRC4,
         "Unsupported version/revision (4/4) of Standard security handler"},
        {"identity crypt filter",
         encryptDict("/V 4 /R 4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /Identity "
                     "/StrF /Identity"),
         false, true, -1, -1, 5, cryptRC4, nullptr},
        {"AES-256 revision 5", aes256Dict(5), true, false, 5, 5, 32, cryptAES256, nullptr},
        {"AES-256 revision 6 stays 6", aes256Dict(6), true, false, 5, 6, 32, cryptAES256, nullptr},
        {"revision 7", encryptDict("/V 5 /R 7", 48), false, false, 5, 7, 0, cryptRC4,
         "Invalid encryption key length"},
        {"R3 with short keys", encryptDict("/V 2 /R 3", 31), false, false, 2, 3, 0, cryptRC4,
         "Invalid encryption key length"},
        {"missing O", "<< /Filter /Standard /V 1 /R 2 /U " + hexBytes(32) + " /P -4 >>", false,
         false, 0, 0, 0, cryptRC4, "Weird encryption info"},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture errors;
        ParsedObject dict(c.dict);
        ASSERT_TRUE(dict.get()->isDict());
        std::unique_ptr<SecurityHandler> base(SecurityHandler::make(nullptr, dict.get(), nullptr));
        ASSERT_TRUE(base);
        auto* handler = static_cast<StandardSecurityHandler*>(base.get());
        EXPECT_EQ(handler->isOk(), c.ok);
        EXPECT_EQ(handler->isUnencrypted(), c.unencrypted);
        EXPECT_EQ(handler->getEncVersion(), c.version);
        EXPECT_EQ(handler->getEncRevision(), c.revision);
        if (c.ok) {
            EXPECT_EQ(handler->getFileKeyLength(), c.keyLength);
            EXPECT_EQ(handler->getEncAlgorithm(), c.algorithm);
        }
        if (c.message) {
            ASSERT_EQ(errors.count(), 1u);
            EXPECT_EQ(errors.all()[0].text, c.message);
        } else {
            EXPECT_EQ(errors.count(), 0u);
        }
    }
}

TEST(StandardSecurityHandlerTest, EncryptMetadataFalseIsRead)
{
    ParsedObject dict(encryptDict("/V 4 /R 4 /CF << /StdCF << /CFM /AESV2 >> >> /StmF /StdCF "
                                  "/StrF /StdCF /EncryptMetadata false"));
    StandardSecurityHandler handler(nullptr, dict.get(), nullptr);
    EXPECT_FALSE(handler.getEncryptMetadata());
}

TEST(SecurityHandlerTest, MakeNamesTheMissingHandler)
{
    struct Case {
        const char* dict;
        const char* message;
    };
    const Case cases[] = {
        {"<< /Filter /Custom >>", "Couldn't find the 'Custom' security handler"},
        {"<< /V 1 >>", "Missing or invalid 'Filter' entry in encryption dictionary"},
        {"<< /Filter (Standard) >>", "Missing or invalid 'Filter' entry in encryption dictionary"},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        ParsedObject dict(c.dict);
        EXPECT_EQ(SecurityHandler::make(nullptr, dict.get(), nullptr), nullptr);
        ASSERT_EQ(errors.count(), 1u) << c.dict;
        EXPECT_EQ(errors.all()[0].text, c.message);
        EXPECT_EQ(errors.all()[0].category, errSyntaxError);
        EXPECT_EQ(errors.all()[0].pos, -1);
    }
}

TEST(SecurityHandlerTest, UnsupportedHandlerRefusesEveryPassword)
{
    ErrorCapture errors;
    ParsedObject dict(encryptDict("/V 3 /R 3"));
    std::unique_ptr<SecurityHandler> handler(SecurityHandler::make(nullptr, dict.get(), nullptr));
    ASSERT_TRUE(handler);
    GString pw("anything");
    EXPECT_FALSE(handler->checkEncryption(&pw, &pw));
    ASSERT_EQ(errors.count(), 2u);
    EXPECT_EQ(errors.all()[1].text, "Incorrect password");
    EXPECT_EQ(errors.all()[1].category, errCommandLine);
}

TEST(SecurityHandlerTest, AuthDataCopiesThePasswords)
{
    ParsedObject dict(encryptDict("/V 1 /R 2"));
    StandardSecurityHandler handler(nullptr, dict.get(), nullptr);
    GString owner("o");
    void* data = handler.makeAuthData(&owner, nullptr);
    auto* auth = static_cast<StandardAuthData*>(data);
    ASSERT_NE(auth->getOwnerPassword(), nullptr);
    EXPECT_NE(auth->getOwnerPassword(), &owner);
    EXPECT_STREQ(auth->getOwnerPassword()->getCString(), "o");
    EXPECT_EQ(auth->getUserPassword(), nullptr);
    handler.freeAuthData(data);
    handler.freeAuthData(nullptr);
    // Documents have no viewer to ask.
    EXPECT_EQ(handler.getAuthData(), nullptr);
}

} // namespace
