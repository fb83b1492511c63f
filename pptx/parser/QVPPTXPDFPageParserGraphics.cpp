// The graphics events of the scan: images, shadings and pattern fills become pictures, paths
// become freeforms.
#include "pptx/parser/QVPPTXPDFPageParser.h"
