#pragma once
// The sun and moon behind the lunar calendar: true new and full moons, the
// sun's apparent longitude and the solar terms, to within seconds. Times
// are Julian days; "local" means Korean standard time of the day (with its
// history), which is what the official tables are made in. Plain C++.

namespace slastro {

// Years the series below are trusted for; outside them the converter keeps
// its older approximate model.
constexpr int kFirstYear = 1000;
constexpr int kLastYear = 2999;

// Lunation number k counts new moons from the one of 2000-01-06.
long NewMoonNumberNear(long double jde);
long double NewMoonJde(long k);  // dynamical time (TT)
long double FullMoonJde(long k); // the full moon after new moon k

// The sun's apparent geocentric longitude in degrees [0, 360), at a
// dynamical time.
long double SunLongitude(long double jde);
// When the sun's apparent longitude reaches `degrees`, searched from a
// guess within about a month of it; to well under a second.
long double SunAtLongitude(long double degrees, long double guessJde);

// ΔT = TT - UT in seconds, for a decimal year.
long double DeltaT(long double year);

// A dynamical time as a local Julian day: the civil day starts at .5.
long double LocalJd(long double jde);
// The local civil day number (JDN) of a dynamical time.
long LocalDay(long double jde);
// A local Julian day back to dynamical time (for guesses from a local day).
long double JdeOfLocal(long double localJd);

} // namespace slastro
