/* The parser's one table: the class of every format byte, then the next
 * state for each class and current state. */
#include "sec_format_internal.h"

#define T SEC_STATE_TEXT
#define P SEC_STATE_PERCENT
#define F SEC_STATE_FLAG
#define W SEC_STATE_WIDTH
#define D SEC_STATE_DOT
#define R SEC_STATE_PRECISION
#define L SEC_STATE_LENGTH
#define C SEC_STATE_CONVERSION
#define X SEC_STATE_INVALID

/* Laid out by class, as the table is read. */
/* clang-format off */
const unsigned char secFormatTable[SEC_FORMAT_TABLE_SIZE] = {
    /* Every byte not named here is SEC_CLASS_TEXT. */
    ['%'] = SEC_CLASS_PERCENT,
    ['.'] = SEC_CLASS_DOT,
    ['*'] = SEC_CLASS_STAR,
    ['0'] = SEC_CLASS_ZERO,
    ['1'] = SEC_CLASS_DIGIT, ['2'] = SEC_CLASS_DIGIT, ['3'] = SEC_CLASS_DIGIT,
    ['4'] = SEC_CLASS_DIGIT, ['5'] = SEC_CLASS_DIGIT, ['6'] = SEC_CLASS_DIGIT,
    ['7'] = SEC_CLASS_DIGIT, ['8'] = SEC_CLASS_DIGIT, ['9'] = SEC_CLASS_DIGIT,
    [' '] = SEC_CLASS_FLAG, ['#'] = SEC_CLASS_FLAG, ['+'] = SEC_CLASS_FLAG, ['-'] = SEC_CLASS_FLAG,
    ['I'] = SEC_CLASS_LENGTH, ['L'] = SEC_CLASS_LENGTH, ['N'] = SEC_CLASS_LENGTH,
    ['Z'] = SEC_CLASS_LENGTH, ['h'] = SEC_CLASS_LENGTH, ['j'] = SEC_CLASS_LENGTH,
    ['l'] = SEC_CLASS_LENGTH, ['q'] = SEC_CLASS_LENGTH, ['t'] = SEC_CLASS_LENGTH,
    ['w'] = SEC_CLASS_LENGTH, ['z'] = SEC_CLASS_LENGTH,
    ['C'] = SEC_CLASS_CONVERSION, ['E'] = SEC_CLASS_CONVERSION, ['F'] = SEC_CLASS_CONVERSION,
    ['G'] = SEC_CLASS_CONVERSION, ['S'] = SEC_CLASS_CONVERSION, ['X'] = SEC_CLASS_CONVERSION,
    ['c'] = SEC_CLASS_CONVERSION, ['d'] = SEC_CLASS_CONVERSION, ['e'] = SEC_CLASS_CONVERSION,
    ['f'] = SEC_CLASS_CONVERSION, ['g'] = SEC_CLASS_CONVERSION, ['i'] = SEC_CLASS_CONVERSION,
    ['o'] = SEC_CLASS_CONVERSION, ['p'] = SEC_CLASS_CONVERSION, ['s'] = SEC_CLASS_CONVERSION,
    ['u'] = SEC_CLASS_CONVERSION, ['x'] = SEC_CLASS_CONVERSION,

    /* Transitions. Columns: TEXT PERCENT FLAG WIDTH DOT PRECISION LENGTH
     * CONVERSION INVALID; the INVALID column is never consulted. */
    [SEC_TRANSITION_BASE] =
    /* TEXT       */ T, X, X, X, X, X, X, T, T,
    /* PERCENT    */ P, T, X, X, X, X, X, P, T,
    /* DOT        */ T, D, D, D, X, X, X, T, T,
    /* STAR       */ T, W, W, X, R, X, X, T, T,
    /* ZERO       */ T, F, F, W, R, R, X, T, T,
    /* DIGIT      */ T, W, W, W, R, R, X, T, T,
    /* FLAG       */ T, F, F, F, X, X, X, T, T,
    /* LENGTH     */ T, L, L, L, L, L, L, T, T,
    /* CONVERSION */ T, C, C, C, C, C, C, T, T,
};
/* clang-format on */
