#pragma once
// The XML namespace URIs of the office packages, spelled in one place so that no part writer
// carries a URI of its own. Office Open XML names are the transitional ones of ECMA-376
// (ISO/IEC 29500), not the strict ones.
//
// Ownership: every function and every gl_namespace_xmlns_* string answers constant text of
// static storage; the caller never frees it, and every call answers the same text.

class QVPDFOpenXMLNameSpace {
public:
    QVPDFOpenXMLNameSpace() = delete;

    // DrawingML main (prefix "a").
    static const char* nameSpace_a();
    // PresentationML main (prefix "p").
    static const char* nameSpace_p();
    // Relationship ids of the office document (prefix "r").
    static const char* nameSpace_r();
    // WordprocessingML main.
    static const char* nameSpace_w();
    // Variant types of the extended properties part (prefix "vt").
    static const char* nameSpace_vt();
    // Core properties, Open Packaging Conventions (prefix "cp").
    static const char* nameSpace_cp();
    // Dublin Core elements 1.1 (prefix "dc"); ends with '/'.
    static const char* nameSpace_dc();
    // Dublin Core terms (prefix "dcterms"); ends with '/'.
    static const char* nameSpace_dcterms();
    // DCMI type vocabulary (prefix "dcmitype"); ends with '/'.
    static const char* nameSpace_dcmitype();
    // XML Schema instance (prefix "xsi").
    static const char* nameSpace_xsi();
    // Package relationships: the default namespace of a relationships part.
    static const char* nameSpace_Rels();
    // Relationship type of a worksheet part (a type, not a namespace).
    static const char* nameSpace_Rels_WorkSheet();
    // Relationship type of the core properties part, from the package root (a type, not a
    // namespace). The other office-document types are nameSpace_r() + '/' + their name.
    static const char* nameSpace_Rels_CoreProperties();
    // SpreadsheetML main: the default namespace of the spreadsheet parts.
    static const char* nameSpace_SpreadSheetml2006Main();
};

// Namespaces of the word-processing drawing writers, by the prefix they are written with.
extern const char* const gl_namespace_xmlns_w;   // WordprocessingML main
extern const char* const gl_namespace_xmlns_v;   // VML
extern const char* const gl_namespace_xmlns_o;   // Office VML extensions
extern const char* const gl_namespace_xmlns_r;   // office document relationships
extern const char* const gl_namespace_xmlns_w10; // Word VML extensions
extern const char* const gl_namespace_xmlns_wp;  // word-processing drawing
extern const char* const gl_namespace_xmlns_a;   // DrawingML main
extern const char* const gl_namespace_xmlns_pic; // DrawingML picture
extern const char* const gl_namespace_xmlns_wps; // word-processing shape (2010 format revision)
extern const char* const gl_namespace_xmlns_mc;  // markup compatibility
