#pragma once
// Why a PDF did not open, in words a user can act on. The driver puts this line before its
// fixed "cannot be opened" message.
#include <string>

class XPDFDocument;

// One sentence naming the cause for a document that did not open: a password is required, the
// password is wrong, the encryption is not supported, the file is not a PDF, it is damaged
// beyond repair, or it cannot be read (with the system's reason). Empty when document is null
// (nothing was tried). passwordGiven is true when a non-empty password was supplied.
std::string QVPDFOpenFailureCause(XPDFDocument* document, const char* path, bool passwordGiven);
