#pragma once
// Reading the optional numbers of calibration dictionaries: a value is used only when it has
// exactly the expected shape, otherwise the default stays silently.
class Dict;

// When key names an array of exactly count integers or reals, stores them and answers true.
bool readColorSpaceNumbers(Dict* dict, const char* key, int count, double* out);
// When key names an integer or a real, stores it and answers true.
bool readColorSpaceNumber(Dict* dict, const char* key, double* out);
// The white and black points shared by CalGray, CalRGB and Lab.
void readWhiteAndBlackPoints(Dict* dict, double* white, double* black);
