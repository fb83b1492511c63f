#pragma once
// JPXDecode: JPEG 2000 (ITU-T T.800) codestreams, bare or inside JP2/JPX boxes, decoded by the
// engine itself. reset() decodes the whole image; the bytes are then pixels row by row, each
// pixel holding every component (or, for a palette image, every mapped channel), each sample
// packed with its precision, most significant bit first, rows ending on a byte boundary.
#include <cstdint>
#include <vector>

#include "pdf/streams/FilterStream.h"
#include "pdf/streams/jpx/JPXRecords.h"

class BufStream;

struct JPXColourSpec {
    unsigned method = 0;
    int precedence = 0;
    uint32_t enumCS = 0;
    uint32_t lab[7] = {0, 0, 0, 0, 0, 0, 0};
};

struct JPXPalette {
    unsigned entryCount = 0;
    unsigned columnCount = 0;
    std::vector<unsigned char> depth; // per column, bits (sign in bit 7) + 1 as stored
    std::vector<int32_t> entries;     // entry * columnCount + column
};

struct JPXChannelMap {
    unsigned component;
    unsigned mappingType;
    unsigned paletteColumn;
};

struct JPXChannelDef {
    unsigned index, type, association;
};

class JPXStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter).
    explicit JPXStream(Stream* strA);
    ~JPXStream() override;

    StreamKind getKind() override { return strJPX; }
    void reset() override;
    void close() override;
    int getChar() override;
    int lookChar() override;
    int getBlock(char* blk, int size) override;
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;
    // Bit depth and colour mode from the headers, without decoding; writes only what it finds.
    void getImageParams(int* bitsPerComponent, StreamColorSpaceMode* csMode) override;

    // Decoded geometry, valid after a successful reset (for tests and tools).
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    unsigned getOutputComponents() const { return static_cast<unsigned>(outPrecision.size()); }

private:
    // Input and output (JPXStream.cpp)
    void freeImage();
    bool setUpOutput();
    bool fillRow();
    void getImageParams2(int* bitsPerComponent, int* csMode);
    bool readULong(uint32_t* x);
    bool readUWord(unsigned* x);
    bool readUByte(unsigned* x);
    bool readByte(int* x);
    bool readNBytes(int n, bool isSigned, int* x);
    bool skipBytes(uint64_t n);

    // Boxes (JPXBoxes.cpp)
    bool readBoxes();
    bool readBoxHdr(uint32_t* boxType, uint64_t* boxLen, uint32_t* dataLen);
    bool readColorSpecBox(uint32_t dataLen);
    bool readPaletteBox(uint32_t dataLen);

    // Codestream main header (JPXCodestream.cpp)
    bool readCodestream(uint32_t length);
    bool readMarkerHdr(int* segType, unsigned* segLen);
    bool readSIZ(unsigned segLen);
    bool readCodingParams(JPXCodingParams* cp, bool precincts, const char* msg);
    bool readQuantParams(JPXQuantParams* qp, unsigned dataLen, const char* msg);
    bool readComponentIndex(unsigned* comp, unsigned* indexLen);
    bool skipSegment(unsigned segLen, const char* msg);
    bool finishCodestream();

    // Tile-parts and tile set-up (JPXTiles.cpp)
    bool readTilePart();
    bool initTile(JPXTile* tile, unsigned tileIndex);
    bool initTileComp(JPXTile* tile, JPXTileComp* tc);
    bool buildPrecinctOrder(JPXTile* tile);

    // Packets (JPXPackets.cpp)
    bool readTilePartData(unsigned tileIndex, uint32_t tilePartLength, bool toEndOfCodestream);
    bool readPacket(JPXTile* tile, const JPXPrecinctRef& ref, unsigned layer);
    bool readTagTree(JPXTagTree* tree, uint32_t x, uint32_t y, int threshold, int* value);
    void startBitBuf(uint32_t byteCount);
    bool readBits(int n, unsigned* x);
    void skipSOP();
    void skipEPH();
    uint32_t finishBitBuf();

    // Code-blocks (JPXCodeBlock.cpp)
    void decodeCodeBlocks(JPXTileComp* tc);
    void decodeCodeBlock(JPXTileComp* tc, JPXSubband* band, JPXCodeBlock* cb);

    // Reconstruction (JPXTransform.cpp)
    void inverseTransform(JPXTileComp* tc);
    void inverseTransformLevel(JPXTileComp* tc, unsigned r);
    bool inverseMultiCompAndDC(JPXTile* tile);

    BufStream* source;

    unsigned componentCount;
    std::vector<unsigned> bitsPerComponent;
    unsigned width, height;
    bool haveImageHeader;
    JPXColourSpec colourSpec;
    bool haveColourSpec;
    JPXPalette palette;
    bool havePalette;
    std::vector<JPXChannelMap> componentMap;
    bool haveComponentMap;
    std::vector<JPXChannelDef> channelDef;
    bool haveChannelDef;

    // Codestream.
    struct Image {
        uint32_t xSize = 0, ySize = 0, xOffset = 0, yOffset = 0;
        uint32_t xTileSize = 0, yTileSize = 0, xTileOffset = 0, yTileOffset = 0;
        unsigned componentCount = 0;
        uint32_t tilesAcross = 0, tilesDown = 0;
        std::vector<JPXTile> tiles;
        std::vector<JPXCompParams> comps; // main-header parameters
        unsigned progressionOrder = 0, layerCount = 1, multiComponentTransform = 0;
        bool haveSIZ = false, haveCOD = false, haveQCD = false;
        int64_t precinctsMade = 0, codeBlocksMade = 0;
    } image;
    std::vector<char> mainCOC; // components given a main-header COC
    std::vector<char> mainQCC;

    // Packet-header bit reader.
    uint64_t bitBuffer;
    int bitCount;
    bool afterFF;
    uint32_t bytesLeft;
    bool bitReaderFailed;

    // Output: channels (components, or palette channels) with their source and precision.
    struct OutChannel {
        unsigned component;
        int paletteColumn; // -1: the component's own value
    };
    std::vector<OutChannel> outChannels;
    std::vector<unsigned> outPrecision;
    std::vector<unsigned char> rowBuf;
    size_t rowPos;
    uint32_t outY;
    bool decoded;
    std::vector<unsigned char> flagScratch; // code-block flags, reused
};
