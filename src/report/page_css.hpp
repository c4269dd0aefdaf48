// The style sheet of the quick-look page, written inline in its head: the
// page opens from a file with nothing fetched.
#pragma once

#include <string_view>

namespace zarbet::page_parts {

inline constexpr std::string_view page_css =
    "body{font:13px/1.4 system-ui,sans-serif;color:#111;background:#fff;margin:1.5em auto;"
    "max-width:900px;padding:0 1em}"
    "h1{font-size:1.4em;margin:0 0 .3em}"
    "h2{font-size:1.15em;margin:1.6em 0 .2em;border-bottom:1px solid #999}"
    "h3{font-size:1em;margin:.6em 0 .2em}"
    "p.site{margin:.2em 0 .6em;color:#333}"
    "nav a{margin-right:.8em}"
    "figure{margin:.5em 0;break-inside:avoid}"
    "figcaption{font-weight:600;font-size:.95em}"
    "svg{display:block;width:100%;height:auto;max-width:880px}"
    "svg text{font-size:10px;fill:#222}"
    ".grid{stroke:#e2e2e2}"
    ".frame{fill:none;stroke:#888}"
    ".tick{stroke:#888}"
    ".s{fill:none;stroke-width:1.3;stroke-linejoin:round;stroke-linecap:round}"
    ".n{stroke-dasharray:3 2}"
    ".bar.n{fill-opacity:.45}"
    ".night{fill:#555}"
    ".legend .night{fill-opacity:.2}"
    ".empty{fill:#777;font-style:italic}"
    "table.prov{border-collapse:collapse;font-size:11px;margin:.3em 0}"
    "table.prov th,table.prov td{padding:1px 6px;text-align:right;border-bottom:1px solid #e6e6e6}"
    "table.prov th:first-child,table.prov td:first-child{text-align:left}"
    "p.key{font-size:11px;color:#333;margin:.2em 0}"
    "pre{font-size:11px;background:#f5f5f5;padding:4px 6px;overflow-x:auto;margin:.2em 0}"
    "summary{cursor:pointer;font-weight:600;margin:.4em 0 .2em}"
    ".left-out{font-weight:600}"
    "@media print{body{margin:0;max-width:none}nav{display:none}section{break-before:page}"
    "pre{white-space:pre-wrap}}";

}  // namespace zarbet::page_parts
