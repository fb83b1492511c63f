#pragma once
// What a JBIG2 segment leaves behind for later segments to refer to: a bitmap, a symbol
// dictionary, a pattern dictionary or a code table. The stream's segment lists own them.

enum JBIG2SegmentType {
    jbig2SegBitmap,
    jbig2SegSymbolDict,
    jbig2SegPatternDict,
    jbig2SegCodeTable
};

class JBIG2Segment {
public:
    explicit JBIG2Segment(unsigned int segNumA) : segNum(segNumA) { }
    virtual ~JBIG2Segment() = default;

    JBIG2Segment(const JBIG2Segment&) = delete;
    JBIG2Segment& operator=(const JBIG2Segment&) = delete;

    virtual JBIG2SegmentType getType() = 0;
    void setSegNum(unsigned int segNumA) { segNum = segNumA; }
    unsigned int getSegNum() const { return segNum; }

private:
    unsigned int segNum;
};
