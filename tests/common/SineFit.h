#pragma once
// Level and frequency of a sine in measured samples, by least squares: the tests judge audio
// by these numbers, never by the mere existence of a file.
#include <cmath>
#include <cstddef>

namespace sinefit
{
struct Fit
{
    double amplitude = 0.0; // peak, in the units of the samples
    double phase = 0.0;     // radians, of a sine at index 0
    double offset = 0.0;
    double residualRms = 0.0;
};

// Fits a sin(w i) + b cos(w i) + c, w = 2 pi f / rate, to x[first .. first + n), with i the
// index from the start of x, so fits of two stretches share one phase reference.
inline Fit FitSine(const double* x, size_t first, size_t n, double rate, double f)
{
    const double w = 2.0 * M_PI * f / rate;
    double ss = 0, cc = 0, sc = 0, s1 = 0, c1 = 0, xs = 0, xc = 0, x1 = 0;
    for (size_t k = first; k < first + n; ++k)
    {
        const double s = std::sin(w * static_cast<double>(k)), c = std::cos(w * static_cast<double>(k));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        s1 += s;
        c1 += c;
        xs += x[k] * s;
        xc += x[k] * c;
        x1 += x[k];
    }
    const double m = static_cast<double>(n);
    // Normal equations [ss sc s1; sc cc c1; s1 c1 m] [a b c] = [xs xc x1], by Cramer's rule.
    auto det3 =
        [](double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32, double a33)
    { return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31); };
    const double d = det3(ss, sc, s1, sc, cc, c1, s1, c1, m);
    Fit fit;
    if (d == 0.0)
        return fit;
    const double a = det3(xs, sc, s1, xc, cc, c1, x1, c1, m) / d;
    const double b = det3(ss, xs, s1, sc, xc, c1, s1, x1, m) / d;
    fit.offset = det3(ss, sc, xs, sc, cc, xc, s1, c1, x1) / d;
    fit.amplitude = std::sqrt(a * a + b * b);
    fit.phase = std::atan2(b, a);
    double r = 0;
    for (size_t k = first; k < first + n; ++k)
    {
        const double e =
            x[k] - (a * std::sin(w * static_cast<double>(k)) + b * std::cos(w * static_cast<double>(k)) + fit.offset);
        r += e * e;
    }
    fit.residualRms = std::sqrt(r / m);
    return fit;
}

// The sine's frequency near guess: the phase drift at the current estimate between the two halves
// of a stretch, on stretches of a sixteenth, a quarter and all of x, so an error of guess up to
// about 8 rate / n is caught on the short stretch and refined on the long ones.
inline double MeasureFrequency(const double* x, size_t n, double rate, double guess)
{
    double f = guess;
    for (size_t span : {n / 16, n / 4, n})
    {
        const size_t half = span / 2;
        if (half < 2)
            continue;
        const Fit a = FitSine(x, 0, half, rate, f);
        const Fit b = FitSine(x, half, half, rate, f);
        double drift = b.phase - a.phase;
        while (drift > M_PI)
            drift -= 2.0 * M_PI;
        while (drift < -M_PI)
            drift += 2.0 * M_PI;
        // A sine of frequency f + e, fitted at f, gains phase 2 pi e t.
        f += drift / (2.0 * M_PI * static_cast<double>(half) / rate);
    }
    return f;
}
} // namespace sinefit
