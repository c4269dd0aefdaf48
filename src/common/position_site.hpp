// What belongs to one data position rather than to the run: its site, its
// station number, the header values of its output block and the cloud base
// heights of its latitude. The steps of a position receive it; nothing in
// the run's configuration is replaced for a position.
#pragma once

namespace zarbet {

struct position_site {
    double lat = 0.0;    // degrees north
    double mlong = 0.0;  // degrees east
    double elev = 0.0;   // m
    int station = 0;     // vitd_index, from the site line
    // Missing flag and instrument height of the position's output block: the
    // metadata's, or those of the earlier block a continued block repeats.
    // The radiation routines test heights and totals against this flag.
    double mflag = 0.0;
    double iheight = 0.0;
    // The site's clock (GMT minus local time, hours) and ground albedo,
    // which the solar position and the insolation model take from here.
    double timeoffset = 0.0;
    double albedo = 0.0;
    // Climatological cloud base heights (km) of the low, middle and high
    // layer in the four season and latitude-band columns for lat, worked out
    // once so that no record computes the same cosines again.
    double cloud_climate[3][4]{};
};

}  // namespace zarbet
