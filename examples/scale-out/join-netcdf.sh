#!/usr/bin/env bash
# Joins the --netcdf files of shards into one, in shard order: the stations
# of each file after those of the one before, and their records likewise.
#
#   examples/scale-out/join-netcdf.sh OUT.nc shard-1.nc shard-2.nc ...
#
# It takes Debian's python3-xarray and python3-netcdf4 (for /usr/bin/python3).
set -euo pipefail
exec /usr/bin/python3 -c 'import sys, xarray as xr; ds = [xr.open_dataset(f) for f in sys.argv[2:]]; xr.merge([xr.concat([d.drop_dims("obs") for d in ds], "station"), xr.concat([d.drop_dims("station") for d in ds], "obs")], combine_attrs="drop_conflicts").to_netcdf(sys.argv[1])' "$@"
