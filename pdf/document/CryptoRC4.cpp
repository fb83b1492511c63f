// RC4 stream cipher: key schedule and keystream step.

#include "pdf/document/Crypto.h"

void rc4InitKey(unsigned char *key, int keyLen, unsigned char *state) {
  for (int i = 0; i < 256; ++i) {
    state[i] = (unsigned char)i;
  }
  if (keyLen <= 0) {
    // No key: leave the identity permutation rather than divide by zero.
    return;
  }
  unsigned char j = 0;
  int k = 0;
  for (int i = 0; i < 256; ++i) {
    j = (unsigned char)(j + state[i] + key[k]);
    unsigned char t = state[i];
    state[i] = state[j];
    state[j] = t;
    if (++k == keyLen) {
      k = 0;
    }
  }
}

unsigned char rc4DecryptByte(unsigned char *state, unsigned char *x, unsigned char *y,
                             unsigned char c) {
  unsigned char x1 = (unsigned char)(*x + 1);
  unsigned char y1 = (unsigned char)(*y + state[x1]);
  unsigned char t = state[x1];
  state[x1] = state[y1];
  state[y1] = t;
  *x = x1;
  *y = y1;
  return c ^ state[(unsigned char)(state[x1] + state[y1])];
}
