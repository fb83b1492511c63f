#pragma once
// The fixed-size property records of slide text (run, paragraph, text body) with their
// defaults, the run equality that decides whether text joins the previous run, and the small
// helpers every slide writer shares: lengths in EMU and bounded text copies.
//
// Records are plain values, copied whole. Their texts are NUL-terminated and cut to the field's
// size on a UTF-8 character boundary (qv_utf8_copy), never in the middle of a character.
#include <cstddef>

class QVXMLFileWriter;

// One font slot of a run.
struct QVPPTX_RunPr_Font {
    char typeface[128];
    // The PDF font's replacement name; compared nowhere and not written.
    char altTypeface[128];
    char pitchFamily[128];
    // Compared only.
    char charset[128];
};

struct QVPPTX_RunPr {
    char lang[128];
    char altLang[128];
    // Points.
    float sz;
    bool b;
    bool i;
    bool dirty;
    bool smtClean;
    // Upper-case hexadecimal RRGGBB; empty: no fill is written.
    char color[64];
    QVPPTX_RunPr_Font latin;
    QVPPTX_RunPr_Font cs;
    QVPPTX_RunPr_Font ea;
};

struct QVPPTX_PPr {
    // Points.
    float marL;
    // Points.
    int lnSpc;
    int spcBef;
    int tabPos;
    char tabAlgn[128];
    char algn[128];
    char lang[128];
    char altLang[128];
    // The paragraph reads right to left (a:pPr rtl="1").
    bool rtl;
};

struct QVPPTX_BodyPr {
    char wrap[128];
    int lIns;
    int tIns;
    int rIns;
    int bIns;
    bool rtlCol;
    char anchor[128];
};

namespace QVPPTXUtilities {

// EMU per point on a slide.
constexpr double kEmuPerPoint = 12700.0;
// The largest spacing a:spcPts takes (ECMA-376 ST_TextSpacingPoint: 1584 points).
constexpr int kMaxSpacingHundredths = 158400;

// "en-US", "zh-CN", 12 points, nothing set, no colour; latin and cs "Arial" (pitch 18, charset
// 0), ea "SimSun" (pitch 49, charset -122).
QVPPTX_RunPr defaultRunProperty();
// No margin, spacing or tab; tab alignment "l", alignment "ctr", "en-US", "zh-CN", left to
// right.
QVPPTX_PPr defaultPProperty();
// Wrap "none", insets 0, right-to-left columns off, anchor "ctr".
QVPPTX_BodyPr defaultTextBodyProperty();

// Writes the attribute name = points in EMU ("%0.0f", whatever the process locale).
void WriteEmuAttribute(QVXMLFileWriter* writer, const char* name, double points);

} // namespace QVPPTXUtilities

// Whether text with property b joins a run of property a: lang, altLang, size (exactly),
// dirty, smtClean, colour, and the typeface, pitch family and charset of the latin and cs
// slots. Bold, italic, the alternative typefaces and the ea slot are not compared.
bool QVPPTX_IsEqualRPr(const QVPPTX_RunPr& a, const QVPPTX_RunPr& b);
