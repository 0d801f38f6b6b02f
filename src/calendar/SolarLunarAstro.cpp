#include "SolarLunarAstro.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace slastro {
namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;
constexpr long double kRad = kPi / 180.0L;
constexpr long double kJ2000 = 2451545.0L;

// The periodic terms need no more than double precision; the sums and the
// times keep long double.
long double sinDeg(long double d) { return std::sin(static_cast<double>(std::fmod(d, 360.0L) * kRad)); }
long double cosDeg(long double d) { return std::cos(static_cast<double>(std::fmod(d, 360.0L) * kRad)); }

long double wrap360(long double d)
{
    d = std::fmod(d, 360.0L);
    return d < 0 ? d + 360.0L : d;
}

// --- the moon's phases (mean phase, periodic and planetary terms) -------

struct PhaseTerm
{
    double coefficient;
    signed char eccentricityPower; // times E^n
    signed char m, mp, f, om;      // multiples of M, M', F, Ω
};

// Corrections to the mean new moon, in days.
constexpr PhaseTerm kNewMoonTerms[] = {
    {-0.40720, 0, 0, 1, 0, 0}, {0.17241, 1, 1, 0, 0, 0},  {0.01608, 0, 0, 2, 0, 0},
    {0.01039, 0, 0, 0, 2, 0},  {0.00739, 1, -1, 1, 0, 0}, {-0.00514, 1, 1, 1, 0, 0},
    {0.00208, 2, 2, 0, 0, 0},  {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {0.00056, 1, 1, 2, 0, 0},  {-0.00042, 0, 0, 3, 0, 0}, {0.00042, 1, 1, 0, 2, 0},
    {0.00038, 1, 1, 0, -2, 0}, {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0}, {0.00004, 0, 0, 2, -2, 0}, {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 0, 1, 1, -2, 0}, {0.00003, 0, 0, 2, 2, 0},  {-0.00003, 0, 1, 1, 2, 0},
    {0.00003, 0, -1, 1, 2, 0}, {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {0.00002, 0, 0, 4, 0, 0},
};

// The same for the full moon.
constexpr PhaseTerm kFullMoonTerms[] = {
    {-0.40614, 0, 0, 1, 0, 0}, {0.17302, 1, 1, 0, 0, 0},  {0.01614, 0, 0, 2, 0, 0},
    {0.01043, 0, 0, 0, 2, 0},  {0.00734, 1, -1, 1, 0, 0}, {-0.00515, 1, 1, 1, 0, 0},
    {0.00209, 2, 2, 0, 0, 0},  {-0.00111, 0, 0, 1, -2, 0}, {-0.00057, 0, 0, 1, 2, 0},
    {0.00056, 1, 1, 2, 0, 0},  {-0.00042, 0, 0, 3, 0, 0}, {0.00042, 1, 1, 0, 2, 0},
    {0.00038, 1, 1, 0, -2, 0}, {-0.00024, 1, -1, 2, 0, 0}, {-0.00017, 0, 0, 0, 0, 1},
    {-0.00007, 0, 2, 1, 0, 0}, {0.00004, 0, 0, 2, -2, 0}, {0.00004, 0, 3, 0, 0, 0},
    {0.00003, 0, 1, 1, -2, 0}, {0.00003, 0, 0, 2, 2, 0},  {-0.00003, 0, 1, 1, 2, 0},
    {0.00003, 0, -1, 1, 2, 0}, {-0.00002, 0, -1, 1, -2, 0}, {-0.00002, 0, 1, 3, 0, 0},
    {0.00002, 0, 0, 4, 0, 0},
};

// Additional corrections for the planets: coefficient (days) and the
// argument's constant and rate per lunation (degrees).
constexpr double kPlanetTerms[][3] = {
    {0.000325, 299.77, 0.107408}, {0.000165, 251.88, 0.016321}, {0.000164, 251.83, 26.651886},
    {0.000126, 349.42, 36.412478}, {0.000110, 84.66, 18.206239}, {0.000062, 141.74, 53.303771},
    {0.000060, 207.14, 2.453732},  {0.000056, 154.84, 7.306860}, {0.000047, 34.52, 27.261239},
    {0.000042, 207.19, 0.121824},  {0.000040, 291.34, 1.844379}, {0.000037, 161.72, 24.198154},
    {0.000035, 239.56, 25.513099}, {0.000023, 331.55, 3.592518},
};

template<std::size_t N>
long double phaseJde(long double k, const PhaseTerm (&terms)[N])
{
    const long double t = k / 1236.85L;
    const long double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    long double jde = 2451550.09766L + 29.530588861L * k + 0.00015437L * t2 - 0.000000150L * t3
                      + 0.00000000073L * t4;
    const long double e = 1.0L - 0.002516L * t - 0.0000074L * t2;
    const long double m = 2.5534L + 29.10535670L * k - 0.0000014L * t2 - 0.00000011L * t3;
    const long double mp =
        201.5643L + 385.81693528L * k + 0.0107582L * t2 + 0.00001238L * t3 - 0.000000058L * t4;
    const long double f =
        160.7108L + 390.67050284L * k - 0.0016118L * t2 - 0.00000227L * t3 + 0.000000011L * t4;
    const long double om = 124.7746L - 1.56375588L * k + 0.0020672L * t2 + 0.00000215L * t3;
    const long double mw = wrap360(m), mpw = wrap360(mp), fw = wrap360(f), omw = wrap360(om);
    for (const PhaseTerm &p : terms) {
        long double c = p.coefficient;
        for (int i = 0; i < p.eccentricityPower; ++i)
            c *= e;
        jde += c * sinDeg(p.m * mw + p.mp * mpw + p.f * fw + p.om * omw);
    }
    for (int i = 0; i < 14; ++i) {
        long double arg = kPlanetTerms[i][1] + kPlanetTerms[i][2] * k;
        if (i == 0)
            arg -= 0.009173L * t2;
        jde += kPlanetTerms[i][0] * sinDeg(wrap360(arg));
    }
    return jde;
}

// --- the sun (Earth's heliocentric position, abridged VSOP87) -----------

struct Vsop
{
    double a, b, c;
};

constexpr Vsop kL0[] = {
    {175347046.0, 0, 0}, {3341656.0, 4.6692568, 6283.07585}, {34894.0, 4.6261, 12566.1517},
    {3497.0, 2.7441, 5753.3849}, {3418.0, 2.8289, 3.5231}, {3136.0, 3.6277, 77713.7715},
    {2676.0, 4.4181, 7860.4194}, {2343.0, 6.1352, 3930.2097}, {1324.0, 0.7425, 11506.7698},
    {1273.0, 2.0371, 529.691}, {1199.0, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298}, {857, 3.508, 398.149}, {780, 1.179, 5223.694}, {753, 2.533, 5507.553},
    {505, 4.583, 18849.228}, {492, 4.205, 775.523}, {357, 2.92, 0.067}, {317, 5.849, 11790.629},
    {284, 1.899, 796.298}, {271, 0.315, 10977.079}, {243, 0.345, 5486.778}, {206, 4.806, 2544.314},
    {205, 1.869, 5573.143}, {202, 2.458, 6069.777}, {156, 0.833, 213.299}, {132, 3.411, 2942.463},
    {126, 1.083, 20.775}, {115, 0.645, 0.98}, {103, 0.636, 4694.003}, {102, 0.976, 15720.839},
    {102, 4.267, 7.114}, {99, 6.21, 2146.17}, {98, 0.68, 155.42}, {86, 5.98, 161000.69},
    {85, 1.3, 6275.96}, {85, 3.67, 71430.7}, {80, 1.81, 17260.15}, {79, 3.04, 12036.46},
    {75, 1.76, 5088.63}, {74, 3.5, 3154.69}, {74, 4.68, 801.82}, {70, 0.83, 9437.76},
    {62, 3.98, 8827.39}, {61, 1.82, 7084.9}, {57, 2.78, 6286.6}, {56, 4.39, 14143.5},
    {56, 3.47, 6279.55}, {52, 0.19, 12139.55}, {52, 1.33, 1748.02}, {51, 0.28, 5856.48},
    {49, 0.49, 1194.45}, {41, 5.37, 8429.24}, {41, 2.4, 19651.05}, {39, 6.17, 10447.39},
    {37, 6.04, 10213.29}, {37, 2.57, 1059.38}, {36, 1.71, 2352.87}, {36, 1.78, 6812.77},
    {33, 0.59, 17789.85}, {30, 0.44, 83996.85}, {30, 2.74, 1349.87}, {25, 3.16, 4690.48},
};
constexpr Vsop kL1[] = {
    {628331966747.0, 0, 0}, {206059.0, 2.678235, 6283.07585}, {4303.0, 2.6351, 12566.1517},
    {425.0, 1.59, 3.523}, {119.0, 5.796, 26.298}, {109.0, 2.966, 1577.344}, {93, 2.59, 18849.23},
    {72, 1.14, 529.69}, {68, 1.87, 398.15}, {67, 4.41, 5507.55}, {59, 2.89, 5223.69},
    {56, 2.17, 155.42}, {45, 0.4, 796.3}, {36, 0.47, 775.52}, {29, 2.65, 7.11}, {21, 5.34, 0.98},
    {19, 1.85, 5486.78}, {19, 4.97, 213.3}, {17, 2.99, 6275.96}, {16, 0.03, 2544.31},
    {16, 1.43, 2146.17}, {15, 1.21, 10977.08}, {12, 2.83, 1748.02}, {12, 3.26, 5088.63},
    {12, 5.27, 1194.45}, {12, 2.08, 4694}, {11, 0.77, 553.57}, {10, 1.3, 6286.6},
    {10, 4.24, 1349.87}, {9, 2.7, 242.73}, {9, 5.64, 951.72}, {8, 5.3, 2352.87},
    {6, 2.65, 9437.76}, {6, 4.67, 4690.48},
};
constexpr Vsop kL2[] = {
    {52919.0, 0, 0}, {8720.0, 1.0721, 6283.0758}, {309.0, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.3}, {16, 3.68, 155.42}, {10, 0.76, 18849.23}, {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34}, {4, 1.03, 7.11}, {4, 3.44, 5573.14}, {3, 5.14, 796.3},
    {3, 6.05, 5507.55}, {3, 1.19, 242.73}, {3, 6.12, 529.69}, {3, 0.31, 398.15},
    {3, 2.28, 553.57}, {2, 4.38, 5223.69}, {2, 3.75, 0.98},
};
constexpr Vsop kL3[] = {
    {289.0, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15}, {3, 5.2, 155.42},
    {1, 4.72, 3.52}, {1, 5.3, 18849.23}, {1, 5.97, 242.73},
};
constexpr Vsop kL4[] = {{114.0, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Vsop kL5[] = {{1, 3.14, 0}};
constexpr Vsop kB0[] = {
    {280.0, 3.199, 84334.662}, {102.0, 5.422, 5507.553}, {80, 3.88, 5223.69},
    {44, 3.7, 2352.87}, {32, 4, 1577.34},
};
constexpr Vsop kB1[] = {{9, 3.9, 5507.55}, {6, 1.73, 5223.69}};
// The radius only scales the aberration (20"), so its largest terms do.
constexpr Vsop kR0[] = {
    {100013989.0, 0, 0}, {1670700.0, 3.0984635, 6283.07585}, {13956.0, 3.05525, 12566.1517},
    {3084.0, 5.1985, 77713.7715}, {1628.0, 1.1739, 5753.3849}, {1576.0, 2.8469, 7860.4194},
};
constexpr Vsop kR1[] = {{103019.0, 1.10749, 6283.07585}, {1721.0, 1.0644, 12566.1517}};

template<std::size_t N>
long double series(const Vsop (&terms)[N], long double tau)
{
    const double t = static_cast<double>(tau);
    double s = 0;
    for (const Vsop &v : terms)
        s += v.a * std::cos(v.b + v.c * t);
    return s;
}

// Nutation in longitude, in degrees: the largest terms of the 1980 series
// (what is left is below 0.03").
long double nutationInLongitude(long double t)
{
    const long double d = 297.85036L + 445267.111480L * t - 0.0019142L * t * t + t * t * t / 189474.0L;
    const long double m = 357.52772L + 35999.050340L * t - 0.0001603L * t * t - t * t * t / 300000.0L;
    const long double mp = 134.96298L + 477198.867398L * t + 0.0086972L * t * t + t * t * t / 56250.0L;
    const long double f = 93.27191L + 483202.017538L * t - 0.0036825L * t * t + t * t * t / 327270.0L;
    const long double om = 125.04452L - 1934.136261L * t + 0.0020708L * t * t + t * t * t / 450000.0L;
    struct Term
    {
        signed char d, m, mp, f, om;
        double a, b; // 0.0001" and its rate per century
    };
    static constexpr Term terms[] = {
        {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
        {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
        {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
        {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
        {0, 0, -1, 2, 2, 123, 0},
    };
    long double s = 0;
    for (const Term &x : terms)
        s += (x.a + x.b * t) * sinDeg(wrap360(x.d * d + x.m * m + x.mp * mp + x.f * f + x.om * om));
    return s / 36000000.0L;
}

// Korean standard time's offset from UT in hours at a UT Julian day:
// 120°E before 1912, 135°E, 127.5°E from 1954-03-21 to 1961-08-09, 135°E.
long double kstOffset(long double jdUt)
{
    constexpr long double k1912 = 2419402.5L;  // 1912-01-01 0h UT
    constexpr long double k1954 = 2434822.5L;  // 1954-03-21 0h UT
    constexpr long double k1961 = 2437521.5L;  // 1961-08-10 0h UT
    if (jdUt < k1912 - 8.0L / 24)
        return 8.0L;
    if (jdUt < k1954 - 9.0L / 24)
        return 9.0L;
    if (jdUt < k1961 - 8.5L / 24)
        return 8.5L;
    return 9.0L;
}

} // namespace

long NewMoonNumberNear(long double jde)
{
    return std::lround((jde - 2451550.09766L) / 29.530588861L);
}

long double NewMoonJde(long k)
{
    return phaseJde(static_cast<long double>(k), kNewMoonTerms);
}

long double FullMoonJde(long k)
{
    return phaseJde(static_cast<long double>(k) + 0.5L, kFullMoonTerms);
}

long double SunLongitude(long double jde)
{
    const long double tau = (jde - kJ2000) / 365250.0L;
    const long double l = (series(kL0, tau)
                           + tau * (series(kL1, tau)
                                    + tau * (series(kL2, tau)
                                             + tau * (series(kL3, tau) + tau * (series(kL4, tau) + tau * series(kL5, tau))))))
                          / 1e8L;
    const long double b = (series(kB0, tau) + tau * series(kB1, tau)) / 1e8L;
    const long double r = (series(kR0, tau) + tau * series(kR1, tau)) / 1e8L;

    const long double t = 10.0L * tau;
    long double theta = wrap360(l / kRad + 180.0L); // geocentric
    const long double beta = -b / kRad;
    // To the FK5 system.
    const long double lp = theta - 1.397L * t - 0.00031L * t * t;
    theta += (-0.09033L + 0.03916L * (cosDeg(lp) + sinDeg(lp)) * std::tan(beta * kRad)) / 3600.0L;
    theta += nutationInLongitude(t);
    theta -= 20.4898L / (3600.0L * r); // aberration
    return wrap360(theta);
}

long double SunAtLongitude(long double degrees, long double guessJde)
{
    long double jde = guessJde;
    for (int i = 0; i < 20; ++i) {
        long double diff = std::fmod(degrees - SunLongitude(jde), 360.0L);
        if (diff > 180.0L)
            diff -= 360.0L;
        else if (diff < -180.0L)
            diff += 360.0L;
        // The sun moves 0.953 .. 1.020 degrees a day.
        const long double step = diff / 0.9856L;
        jde += step;
        if (std::fabs(step) < 1e-7L)
            break;
    }
    return jde;
}

long double DeltaT(long double y)
{
    auto poly = [](long double u, std::initializer_list<long double> c) {
        long double s = 0, p = 1;
        for (long double x : c) {
            s += x * p;
            p *= u;
        }
        return s;
    };
    if (y < -500) {
        const long double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y < 500)
        return poly(y / 100, {10583.6L, -1014.41L, 33.78311L, -5.952053L, -0.1798452L, 0.022174192L, 0.0090316521L});
    if (y < 1600)
        return poly((y - 1000) / 100,
                    {1574.2L, -556.01L, 71.23472L, 0.319781L, -0.8503463L, -0.005050998L, 0.0083572073L});
    if (y < 1700)
        return poly(y - 1600, {120, -0.9808L, -0.01532L, 1.0L / 7129});
    if (y < 1800)
        return poly(y - 1700, {8.83L, 0.1603L, -0.0059285L, 0.00013336L, -1.0L / 1174000});
    if (y < 1860)
        return poly(y - 1800, {13.72L, -0.332447L, 0.0068612L, 0.0041116L, -0.00037436L, 0.0000121272L,
                               -0.0000001699L, 0.000000000875L});
    if (y < 1900)
        return poly(y - 1860, {7.62L, 0.5737L, -0.251754L, 0.01680668L, -0.0004473624L, 1.0L / 233174});
    if (y < 1920)
        return poly(y - 1900, {-2.79L, 1.494119L, -0.0598939L, 0.0061966L, -0.000197L});
    if (y < 1941)
        return poly(y - 1920, {21.20L, 0.84493L, -0.076100L, 0.0020936L});
    if (y < 1961)
        return poly(y - 1950, {29.07L, 0.407L, -1.0L / 233, 1.0L / 2547});
    if (y < 1986)
        return poly(y - 1975, {45.45L, 1.067L, -1.0L / 260, -1.0L / 718});
    if (y < 2005)
        return poly(y - 2000, {63.86L, 0.3345L, -0.060374L, 0.0017275L, 0.000651814L, 0.00002373599L});
    if (y < 2050)
        return poly(y - 2000, {62.92L, 0.32217L, 0.005589L});
    const long double u = (y - 1820) / 100;
    if (y < 2150)
        return -20 + 32 * u * u - 0.5628L * (2150 - y);
    return -20 + 32 * u * u;
}

long double LocalJd(long double jde)
{
    const long double year = 2000.0L + (jde - kJ2000) / 365.2425L;
    const long double ut = jde - DeltaT(year) / 86400.0L;
    return ut + kstOffset(ut) / 24.0L;
}

long LocalDay(long double jde)
{
    return static_cast<long>(std::floor(LocalJd(jde) + 0.5L));
}

long double JdeOfLocal(long double localJd)
{
    const long double year = 2000.0L + (localJd - kJ2000) / 365.2425L;
    long double ut = localJd - 9.0L / 24;
    for (int i = 0; i < 2; ++i) // settles on the offset in force then
        ut = localJd - kstOffset(ut) / 24.0L;
    return ut + DeltaT(year) / 86400.0L;
}

} // namespace slastro
