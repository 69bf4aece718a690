/* The math functions of the Windows programs, with glibc's results: each
   public name calls glibc's code, compiled by deps.sh from Debian's glibc
   source package. Where glibc on x86-64 picks a variant by the processor
   (code built for FMA, or for FMA4, or plain SSE2), the same variant is
   picked here by the same test, so harvola-build.exe computes what
   harvola-build computes on the same machine: LAME's and FFmpeg's sums,
   and so the converted copies' bytes. */
#include <math.h>

#define VARIANTS(T, name, args)                              \
  T name##_sse2 args;                                        \
  T name##_fma args;                                         \
  T name##_fma4 args;
VARIANTS (double, __exp, (double))
VARIANTS (double, __log, (double))
VARIANTS (double, __pow, (double, double))
VARIANTS (double, __atan, (double))
VARIANTS (double, __sin, (double))
VARIANTS (double, __cos, (double))
VARIANTS (void, __sincos, (double, double *, double *))
VARIANTS (float, __expf, (float))
VARIANTS (float, __logf, (float))
VARIANTS (float, __powf, (float, float))
VARIANTS (float, __sinf, (float))
VARIANTS (float, __cosf, (float))
VARIANTS (void, __sincosf, (float, float *, float *))
VARIANTS (float, __exp2f, (float))
VARIANTS (float, __log2f, (float))
double __exp2 (double);
double __log2 (double);
double __cbrt (double);
double __ieee754_log10 (double);
float __ieee754_log10f (float);

enum variant { plain, fma3, fma4 };

/* glibc's choice (sysdeps/x86_64/fpu/multiarch): FMA with AVX2 first, then
   FMA4 for the double functions that have it, else SSE2. */
static enum variant
chosen (void)
{
  static volatile int known = -1;
  if (known < 0)
    {
      __builtin_cpu_init ();
      if (__builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2"))
        known = fma3;
      else if (__builtin_cpu_supports ("fma4"))
        known = fma4;
      else
        known = plain;
    }
  return (enum variant) known;
}

#define PICK3(name) (chosen () == fma3 ? name##_fma : chosen () == fma4 ? name##_fma4 : name##_sse2)
#define PICK2(name) (chosen () == fma3 ? name##_fma : name##_sse2)

/* One pointer per function, set on its first call. */
#define DISPATCH(T, public, params, pick, name, args)        \
  T public params                                            \
  {                                                          \
    static T (*volatile impl) params;                        \
    if (!impl)                                               \
      impl = pick (name);                                    \
    return impl args;                                        \
  }
DISPATCH (double, exp, (double x), PICK3, __exp, (x))
DISPATCH (double, log, (double x), PICK3, __log, (x))
DISPATCH (double, pow, (double x, double y), PICK3, __pow, (x, y))
DISPATCH (double, atan, (double x), PICK3, __atan, (x))
DISPATCH (double, sin, (double x), PICK3, __sin, (x))
DISPATCH (double, cos, (double x), PICK3, __cos, (x))
DISPATCH (void, sincos, (double x, double *s, double *c), PICK3, __sincos, (x, s, c))
DISPATCH (float, expf, (float x), PICK2, __expf, (x))
DISPATCH (float, logf, (float x), PICK2, __logf, (x))
DISPATCH (float, powf, (float x, float y), PICK2, __powf, (x, y))
DISPATCH (float, sinf, (float x), PICK2, __sinf, (x))
DISPATCH (float, cosf, (float x), PICK2, __cosf, (x))
DISPATCH (void, sincosf, (float x, float *s, float *c), PICK2, __sincosf, (x, s, c))
DISPATCH (float, exp2f, (float x), PICK2, __exp2f, (x))
DISPATCH (float, log2f, (float x), PICK2, __log2f, (x))

/* Functions glibc builds once, and what they call inside glibc. */
double exp2 (double x) { return __exp2 (x); }
double log2 (double x) { return __log2 (x); }
double cbrt (double x) { return __cbrt (x); }
double log10 (double x) { return __ieee754_log10 (x); }
float log10f (float x) { return __ieee754_log10f (x); }
double __ieee754_log (double x) { return log (x); }
float __ieee754_logf (float x) { return logf (x); }
