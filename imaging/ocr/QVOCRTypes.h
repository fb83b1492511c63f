#pragma once
// The numbered kinds of the OCR layer. The page segmentation modes, engine modes and iterator
// levels keep the OCR engine's own numbering, so they pass to it unchanged.
#include <cstdint>

// What a recognised block is.
enum QVOCRBlockType : int32_t {
    kQVOCRBlockTypeOther = 0,
    kQVOCRBlockTypeLine = 1,
    kQVOCRBlockTypeImage = 2,
    kQVOCRBlockTypeText = 3,
};

// The level a block was read at.
enum QVOCRPageIteratorLevel : int32_t {
    kQVOCRLevelBlock = 0,
    kQVOCRLevelParagraph = 1,
    kQVOCRLevelTextLine = 2,
    kQVOCRLevelWord = 3,
    kQVOCRLevelSymbol = 4,
};

// 1: automatic with orientation and script detection; 3: fully automatic; 11: sparse text.
using QVOCRPageSegmentationMode = int32_t;
constexpr QVOCRPageSegmentationMode kQVOCRPageSegOSD = 1;
constexpr QVOCRPageSegmentationMode kQVOCRPageSegAuto = 3;
constexpr QVOCRPageSegmentationMode kQVOCRPageSegSparseText = 11;

// 0 legacy, 1 LSTM, 2 both, 3 the engine's default.
using QVOCREngineMode = int32_t;
constexpr QVOCREngineMode kQVOCREngineLSTM = 1;

// The engine's layout block types (its own numbering) that the blocks keep.
constexpr int32_t kQVOCREngineBlockTable = 6;
constexpr int32_t kQVOCREngineBlockFlowingImage = 9;
constexpr int32_t kQVOCREngineBlockHorizontalLine = 12;
constexpr int32_t kQVOCREngineBlockVerticalLine = 13;

// The block kind of an engine layout block type.
QVOCRBlockType QVOCRBlockTypeForEngineType(int32_t engineBlockType);
