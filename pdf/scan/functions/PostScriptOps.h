#pragma once
// Operator numbers of the PostScript calculator: the index of the name in psOpNames, which is
// sorted byte-wise for binary search. The last three have no name: compiled conditionals and
// the end of a block.
enum PSOp {
    psOpAbs,
    psOpAdd,
    psOpAnd,
    psOpAtan,
    psOpBitshift,
    psOpCeiling,
    psOpCopy,
    psOpCos,
    psOpCvi,
    psOpCvr,
    psOpDiv,
    psOpDup,
    psOpEq,
    psOpExch,
    psOpExp,
    psOpFalse,
    psOpFloor,
    psOpGe,
    psOpGt,
    psOpIdiv,
    psOpIndex,
    psOpLe,
    psOpLn,
    psOpLog,
    psOpLt,
    psOpMod,
    psOpMul,
    psOpNe,
    psOpNeg,
    psOpNot,
    psOpOr,
    psOpPop,
    psOpRoll,
    psOpRound,
    psOpSin,
    psOpSqrt,
    psOpSub,
    psOpTrue,
    psOpTruncate,
    psOpXor,
    psOpIf,     // 40
    psOpIfelse, // 41
    psOpReturn  // 42
};

// Names of operators 0 to 39.
constexpr int psOpNameCount = 40;
extern const char* const psOpNames[psOpNameCount];
