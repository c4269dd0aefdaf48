"""Checks a --netcdf file read back with xarray (decode_cf) against the run's
met file and provenance file, or two such files against each other.

  check_netcdf.py met MET PROVENANCE NC [INVOCATION]
  check_netcdf.py same A.nc B.nc

Prints one line per difference found (at most 20) and exits 1 when there is
one; exits 0 and prints nothing when the files agree.
"""
import datetime
import math
import sys

import numpy as np
import xarray as xr

# The record line's fields: (width, decimals; None: an integer field), with
# the blanks before each, as the met file writes them.
RECORD = ([(0, 4, None)] * 4 + [(0, 8, 2)] * 5 + [(0, 8, 3), (0, 5, None), (0, 8, 3), (0, 5, None)]
          + [(0, 8, 2), (0, 8, 2), (0, 5, None)] * 3 + [(1, 8, 2)] * 8
          + [(1, 11, 3), (1, 8, 2), (1, 9, 2), (5, 5, None)])
TITLES = ("Year JD Hr M APres ATemp RH WnSp WDir Prec PT Prec2 PT2 LCAmt LCHt LCT MCAmt MCHt MCT "
          "HCAmt HCHt HCT STot SDir SDif UpSol IR IRUp SZen SAz Snow Grtemp Vis Aer").split()
STANDARD_NAMES = {
    "APres": "air_pressure", "ATemp": "air_temperature", "RH": "relative_humidity",
    "WnSp": "wind_speed", "WDir": "wind_from_direction", "Prec": "precipitation_amount",
    "LCAmt": "low_type_cloud_area_fraction", "MCAmt": "medium_type_cloud_area_fraction",
    "HCAmt": "high_type_cloud_area_fraction", "LCHt": "cloud_base_altitude",
    "STot": "surface_downwelling_shortwave_flux_in_air",
    "SDir": "surface_direct_downwelling_shortwave_flux_in_air",
    "SDif": "surface_diffuse_downwelling_shortwave_flux_in_air",
    "UpSol": "surface_upwelling_shortwave_flux_in_air",
    "IR": "surface_downwelling_longwave_flux_in_air",
    "IRUp": "surface_upwelling_longwave_flux_in_air", "SZen": "solar_zenith_angle",
    "SAz": "solar_azimuth_angle", "Snow": "surface_snow_thickness",
    "Grtemp": "surface_temperature", "Vis": "visibility_in_air",
}

problems = []


def problem(text):
    problems.append(text)


def fields(line):
    out, at = [], 0
    for blanks, width, decimals in RECORD:
        at += blanks
        out.append((line[at:at + width].strip(), decimals))
        at += width
    return out


def read_met(path):
    """The blocks: (header fields, record fields)."""
    lines = open(path).read().split("\n")
    blocks, i = [], 0
    while i < len(lines) and lines[i].strip():
        head = lines[i].split()
        count = int(head[0])
        blocks.append((head, [fields(l) for l in lines[i + 3:i + 3 + count]]))
        i += 3 + count
    return blocks


def check_met(met_path, prov_path, nc_path, invocation):
    blocks = read_met(met_path)
    prov = [l.split(",") for l in open(prov_path).read().splitlines()]
    if prov and prov[0][0] == "station":
        prov = prov[1:]
    ds = xr.decode_cf(xr.open_dataset(nc_path, decode_cf=False))
    for name in ("Conventions", "title", "source", "history", "control_file", "metadata_file",
                 "met_file", "gmt_offset", "featureType"):
        if name not in ds.attrs:
            problem("no global attribute " + name)
    if ds.attrs.get("Conventions") != "CF-1.8" or ds.attrs.get("featureType") != "timeSeries":
        problem("Conventions or featureType: %r" % ds.attrs)
    if not str(ds.attrs.get("source", "")).startswith("zarbet "):
        problem("source: %r" % ds.attrs.get("source"))
    if invocation and not str(ds.attrs.get("history", "")).endswith(invocation):
        problem("history %r does not end in %r" % (ds.attrs.get("history"), invocation))
    if ds["row_size"].attrs.get("sample_dimension") != "obs":
        problem("row_size has no sample_dimension")
    for title, standard in STANDARD_NAMES.items():
        if ds[title].attrs.get("standard_name") != standard:
            problem("%s: standard_name %r" % (title, ds[title].attrs.get("standard_name")))
    if ds["Prec"].attrs.get("cell_methods") != "time: sum":
        problem("Prec has no cell_methods")
    if ds.sizes["station"] != len(blocks):
        problem("%d stations for %d blocks" % (ds.sizes["station"], len(blocks)))
        return
    values = {t: ds[t].values for t in TITLES[4:]}
    flags = {t: ds[ds[t].attrs["ancillary_variables"]] for t in TITLES[4:]}
    for t, f in flags.items():
        if list(f.attrs["flag_values"]) != [ord(c) for c in "oampdrgk-"] or \
                f.attrs["flag_meanings"].split()[0] != "observed":
            problem(t + ": flag_values or flag_meanings")
    flag_values = {t: f.values for t, f in flags.items()}
    times = ds["time"].values
    obs = 0
    for b, (head, records) in enumerate(blocks):
        station, lat, lon, alt = int(head[5]), float(head[2]), float(head[3]), float(head[4])
        gmt, mflag = float(head[7]), float(head[9])
        if int(ds["station_id"].values[b]) != station or int(ds["row_size"].values[b]) != len(records):
            problem("station %d: id or row_size" % b)
        for var, v in (("latitude", lat), ("longitude", lon), ("altitude", alt)):
            if abs(float(ds[var].values[b]) - v) > 0.0005:
                problem("station %d: %s %r, met %r" % (b, var, ds[var].values[b], v))
        for r, rec in enumerate(records):
            year, day, hour, minute = (int(f[0]) for f in rec[:4])
            want = (datetime.datetime(year, 1, 1) + datetime.timedelta(
                days=day - 1, hours=hour + gmt, minutes=minute))
            got = times[obs].astype("datetime64[s]").astype(datetime.datetime)
            if got != want:
                problem("record %d: time %s, the met file's stamp in UTC %s" % (obs, got, want))
            codes = prov[obs][5:] if obs < len(prov) else []
            for k, (text, decimals) in enumerate(rec[4:]):
                t = TITLES[4 + k]
                v = float(values[t][obs])
                if "*" in text:
                    continue
                m = float(text)
                if m == mflag:
                    if not math.isnan(v):
                        problem("record %d %s: %r for the missing flag" % (obs, t, v))
                elif decimals is None:
                    if v != m:
                        problem("record %d %s: %r, met %s" % (obs, t, v, text))
                elif not abs(v - m) <= 0.5 * 10.0 ** -decimals + 1e-9 * abs(m):
                    problem("record %d %s: %r, met %s" % (obs, t, v, text))
                if k < len(codes) and chr(int(flag_values[t][obs])) != codes[k]:
                    problem("record %d %s: flag %r, provenance %r"
                            % (obs, t, chr(int(flag_values[t][obs])), codes[k]))
            obs += 1
    if obs != ds.sizes["obs"] or obs != len(prov):
        problem("%d records, %d in the file, %d provenance rows" % (obs, ds.sizes["obs"], len(prov)))


def check_same(a_path, b_path):
    a, b = xr.open_dataset(a_path), xr.open_dataset(b_path)
    if sorted(a.variables) != sorted(b.variables):
        problem("variables differ: %s, %s" % (sorted(a.variables), sorted(b.variables)))
        return
    for name in a.variables:
        x, y = a[name].values, b[name].values
        if x.shape != y.shape or not np.array_equal(x, y, equal_nan=x.dtype.kind == "f"):
            problem("%s differs" % name)


if sys.argv[1] == "met":
    check_met(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else "")
else:
    check_same(sys.argv[2], sys.argv[3])
for p in problems[:20]:
    print(p)
sys.exit(1 if problems else 0)
