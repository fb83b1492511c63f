#pragma once
// The parts of a presentation package, one writer per part, each in a source named after the
// part. Every writer writes through the package writer's openPart/finishPart (byte order mark,
// declaration, sticky error) and answers true only when every byte of its part reached the
// file; a failure is recorded on the package writer.
//
// The slides a package lists are the slides written, by their numbers in ascending (request)
// order; a package never lists a part that is not there.
//
// Ownership: nothing is kept; the package writer and the lists are borrowed for the call.
#include <string>
#include <vector>

#include "foundation/graphics/QVGeometry.h"

class QVPDFPackageWriter;

struct QVPPTXPackageParts {
    // One media file: its name in the package, its relationship id and where it lies now.
    struct Media {
        std::string name;
        std::string relationId;
        std::string path;
    };

    // Resource folder of the presentation's layouts, master, theme and thumbnail, below the
    // resource root.
    static const char* const kResourceFolder;
    // The slide size written when no page reported one: 10 × 7.5 inches.
    static constexpr long kDefaultSlideWidth = 9144000;
    static constexpr long kDefaultSlideHeight = 6858000;
    // ECMA-376's bounds of a slide side (ST_SlideSizeCoordinate), in EMU.
    static constexpr long kMinSlideSide = 914400;
    static constexpr long kMaxSlideSide = 51206400;

    // "_rels/.rels": the presentation, the thumbnail, the core and the app properties.
    static bool WriteRootRelationships(QVPDFPackageWriter& package);
    // "[Content_Types].xml" with an override per slide of slides.
    static bool WriteContentTypes(QVPDFPackageWriter& package, const std::vector<int>& slides);
    // "docProps/app.xml" counting slides; Company is the creator followed by the product line.
    static bool WriteAppProperties(QVPDFPackageWriter& package, const std::vector<int>& slides);
    // "docProps/core.xml": title, revision "3", created and modified now (UTC).
    static bool WriteCoreProperties(QVPDFPackageWriter& package, const std::string& title);
    // "ppt/_rels/presentation.xml.rels": master, properties, theme and styles as rId1..rId5,
    // then slide k of slides as rId(5 + k), k from 1.
    static bool WritePresentationRelationships(QVPDFPackageWriter& package,
                                               const std::vector<int>& slides);
    // "ppt/presentation.xml": the master, the slides (ids 256, 257, ... with rId6, rId7 ...),
    // the slide size and the default text style.
    static bool WritePresentation(QVPDFPackageWriter& package, const std::vector<int>& slides,
                                  QVSize largestPage);
    // The slide size in EMU for the largest page (points): 0 gives the default side, and
    // every side is kept within ECMA-376's bounds.
    static long SlideSideEmu(float points, long fallback);
    // "ppt/presProps.xml", "ppt/viewProps.xml", "ppt/tableStyles.xml".
    static bool WritePresProps(QVPDFPackageWriter& package);
    static bool WriteViewProps(QVPDFPackageWriter& package);
    static bool WriteTableStyles(QVPDFPackageWriter& package);
    // The relationships of the eleven layouts (each to the master) and of the master (to the
    // layouts and the theme).
    static bool WriteLayoutAndMasterRelationships(QVPDFPackageWriter& package);
    // The slide part's relationships: the layout, then the images in order.
    static bool WriteSlideRelationships(QVPDFPackageWriter& package, int slide,
                                        const std::vector<std::string>& imageIds,
                                        const std::vector<std::string>& imageTargets);
    // Copies the layouts, the master, the theme and the thumbnail from the resource bundle
    // (QVPDFPackageWriter::copyResource). False (failure recorded) when one is missing or
    // cannot be copied.
    static bool CopyResources(QVPDFPackageWriter& package);
    // The bundle path of a resource of kResourceFolder, whether or not it exists.
    static std::string PathForResource(const char* name);
};
