#include "foundation/core/QVLog.h"

void QVLog(const char*, ...)
{ }

void _QVLog(const char*, ...)
{ }

void QVLogSetPath(const char*)
{ }

bool QVLogIsEnabled()
{
    return false;
}

void QVLogClose()
{ }
