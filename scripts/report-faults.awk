# Five positions of gen_bench's hourly years with faults put in: 1 clean;
# 2 air temperature and dew point missing for 12 days, the gauge for 5;
# 3 the radiometer three hours late from July; 4 the thermometer stuck for
# four days and the radiometer out for 21 days of October; 5 the anemometer
# stuck for six days and three wind speeds out of range.
FNR <= 2 { print; next }
$1 == "LAT" { ++pos; g1 = g2 = g3 = "0.0"; print; next }
{
  day = $2 + 0
  if (pos == 2 && day >= 40 && day < 52) { $6 = "-999"; $7 = "-999" }
  if (pos == 2 && day >= 100 && day < 105) $10 = "-999"
  if (pos == 3) { g = $14; if (day >= 182) $14 = g3; g3 = g2; g2 = g1; g1 = g }
  if (pos == 4 && day >= 150 && day < 154) $6 = "12.3"
  if (pos == 4 && day >= 280 && day < 301) $14 = "-999"
  if (pos == 5 && day >= 220 && day < 226) $8 = "2.0"
  if (pos == 5 && (NR % 2000) == 7) $8 = "120"
  print
}
