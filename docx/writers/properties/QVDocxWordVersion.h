#pragma once
// The WordprocessingML revision the writers produce: 2006 writes VML drawings and no
// styles-with-effects part. Never changed; the drawing writers also take a revision as an
// argument, so each form can be written and tested.
extern const int gl_wordVersion;
