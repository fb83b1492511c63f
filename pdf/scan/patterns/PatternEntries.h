#pragma once
// Readers of the number arrays shared by pattern and shading dictionaries.
class Dict;
class Object;

// Numeric elements of the array replace out[0 .. n - 1]; others are skipped.
void readNumbers(Object* array, double* out, int n);
// "Matrix" of dict: an array of 6 sets its numeric elements; otherwise out is left alone.
void readMatrix(Dict* dict, double* out);
// "Coords" (exactly n numbers), "Domain" (2) and "Extend" (2 booleans) of an axial or radial
// shading; false after an error() message for bad Coords.
bool readAxisEntries(Dict* dict, double* coords, int n, double* t, int* extend);
