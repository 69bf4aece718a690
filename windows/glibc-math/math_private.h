/* What glibc's double and float functions take from the rest of glibc,
   for compiling them alone with MinGW-w64: word access to IEEE numbers, the
   compiler hints, and no symbol aliases (dispatch.c gives the public
   names). Every math header they include comes here (see deps.sh). */
#ifndef HARVOLA_GLIBC_MATH_PRIVATE_H
#define HARVOLA_GLIBC_MATH_PRIVATE_H

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdint.h>

/* Unions give access to the bits of doubles and floats, and the macros built on them split numbers
   into words or assemble them again. The other macros replace glibc's internal helpers with
   compiler builtins, empty assembly or nothing at all, so its sources compile without the rest of
   the library. The layout and the assembly constraints assume little-endian x86-64 with SSE
   registers. */
typedef union {
  double value;
  /* The low half comes first because the target is little-endian. For 1.0, word is
     0x3ff0000000000000, msw is 0x3ff00000 and lsw is 0. */
  struct { uint32_t lsw, msw; } parts;
  uint64_t word;
} ieee_double_shape_type;
#define EXTRACT_WORDS(ix0, ix1, d) \
  do { ieee_double_shape_type u_; u_.value = (d); (ix0) = u_.parts.msw; (ix1) = u_.parts.lsw; } while (0)
#define GET_HIGH_WORD(i, d) do { ieee_double_shape_type u_; u_.value = (d); (i) = u_.parts.msw; } while (0)
#define GET_LOW_WORD(i, d) do { ieee_double_shape_type u_; u_.value = (d); (i) = u_.parts.lsw; } while (0)
#define EXTRACT_WORDS64(i, d) do { ieee_double_shape_type u_; u_.value = (d); (i) = u_.word; } while (0)
#define INSERT_WORDS(d, ix0, ix1) \
  do { ieee_double_shape_type u_; u_.parts.msw = (ix0); u_.parts.lsw = (ix1); (d) = u_.value; } while (0)
#define INSERT_WORDS64(d, i) do { ieee_double_shape_type u_; u_.word = (i); (d) = u_.value; } while (0)
/* The old value is loaded first so that its low half survives, which means d must be an
   initialised variable. INSERT_WORDS sets both halves and needs no earlier value. */
#define SET_HIGH_WORD(d, v) do { ieee_double_shape_type u_; u_.value = (d); u_.parts.msw = (v); (d) = u_.value; } while (0)
#define SET_LOW_WORD(d, v) do { ieee_double_shape_type u_; u_.value = (d); u_.parts.lsw = (v); (d) = u_.value; } while (0)
typedef union { float value; uint32_t word; } ieee_float_shape_type;
#define GET_FLOAT_WORD(i, d) do { ieee_float_shape_type u_; u_.value = (d); (i) = u_.word; } while (0)
#define SET_FLOAT_WORD(d, i) do { ieee_float_shape_type u_; u_.word = (i); (d) = u_.value; } while (0)

/* glibc's own float word order and the IBM code's names for it. */
#define __BYTE_ORDER 1234
#define __LITTLE_ENDIAN 1234
#define __BIG_ENDIAN 4321
#define __FLOAT_WORD_ORDER __BYTE_ORDER
#define LITTLE_ENDI 1
/* These match the positions of msw and lsw in the struct above, counted in 32-bit words. */
#define HIGH_HALF 1
#define LOW_HALF 0

#ifndef __always_inline
#define __always_inline inline __attribute__ ((always_inline))
#endif
#define attribute_hidden
#define __glibc_likely(c) __builtin_expect ((c), 1)
#define __glibc_unlikely(c) __builtin_expect ((c), 0)
#define __set_errno(e) (errno = (e))
/* The empty assembly claims to change the value in its SSE register, so the compiler cannot fold
   or move arithmetic across it. */
#define math_opt_barrier(x) ({ __typeof (x) x_ = (x); __asm ("" : "+x" (x_)); x_; })
/* Being volatile, this keeps a computation whose result is otherwise unused, such as one done only
   to raise a floating-point exception. */
#define math_force_eval(x) ({ __typeof (x) x_ = (x); __asm __volatile__ ("" : : "x" (x_)); })
/* Passing the value through is enough because SSE arithmetic already rounds to the operand's type,
   with no excess precision to drop. */
#define math_narrow_eval(x) (x)
#define math_check_force_underflow(x) do { } while (0)
#define math_check_force_underflow_nonneg(x) do { } while (0)
/* The programs never leave round-to-nearest. */
#define SET_RESTORE_ROUND_53BIT(mode)
#define SET_RESTORE_ROUND(mode)
#define LIBM_SVID_COMPAT 0
#define HIGH_ORDER_BIT_IS_SET_FOR_SNAN 0
#define FIX_INT_FP_CONVERT_ZERO 0

#define hidden_def(name)
#define hidden_proto(name)
#define libm_hidden_def(name)
#ifndef libm_hidden_proto
#define libm_hidden_proto(name)
#endif
#define strong_alias(name, alias)
#define weak_alias(name, alias)
#define versioned_symbol(lib, name, alias, version)
#define libm_alias_finite(name, alias)
#define libm_alias_double(name, alias)
#define libm_alias_double_other(name, alias)
#define libm_alias_float(name, alias)
#define libm_alias_float_other(name, alias)

/* Exact functions: MinGW-w64's give the same results. */
#define __frexp frexp
#define __ldexp ldexp
static inline int issignaling_double_ (double x)
{
  ieee_double_shape_type u_; u_.value = x;
  /* The first test wants an all-ones exponent with the quiet bit clear, the second a nonzero
     fraction, which rules out infinity. So 0x7ff0000000000001 gives 1, while 0x7ff8000000000000, a
     quiet NaN, gives 0. */
  return (u_.word & 0x7ff8000000000000ull) == 0x7ff0000000000000ull && (u_.word & 0x000fffffffffffffull) != 0;
}
static inline int issignaling_float_ (float x)
{
  ieee_float_shape_type u_; u_.value = x;
  return (u_.word & 0x7fc00000u) == 0x7f800000u && (u_.word & 0x007fffffu) != 0;
}
/* Floats need their own function, since converting a signaling NaN to double would make it quiet
   before the test. */
#define issignaling(x) _Generic ((x), float: issignaling_float_, default: issignaling_double_) (x)

/* dispatch.c defines these two by calling log and logf, so calls from inside glibc's code reach
   the variant chosen for the processor. */
double __ieee754_log (double);
float __ieee754_logf (float);

#endif
