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
    "figcaption h3{font-size:.95em;margin:0;display:inline}"
    "figcaption .summary{font-size:11px;color:#333;margin-left:.6em}"
    "svg{display:block;width:100%;height:auto;max-width:880px}"
    "svg text{font-size:10px;fill:#222}"
    "code,.warnings li,p.site{overflow-wrap:anywhere}"
    // Wide: the panels in two columns over the width. Narrow: a panel keeps
    // its drawing at full size, its text at 11 px, and scrolls on its own;
    // the page does not.
    "@media (min-width:1300px){body{max-width:1840px}"
    ".panels{display:grid;grid-template-columns:repeat(2,minmax(0,1fr));column-gap:24px}"
    "figure.fingerprint{grid-column:1/-1}}"
    "@media (max-width:700px){body{margin:.6em auto;padding:0 .5em}"
    "figure.panel{overflow-x:auto}figure.panel svg{width:880px;max-width:none}"
    "svg text{font-size:11px}table.index,table.prov,p.key,.warnings ul,pre{font-size:11px}}"
    ".grid{stroke:#e2e2e2}"
    ".frame{fill:none;stroke:#888}"
    ".tick{stroke:#888}"
    ".s{fill:none;stroke-width:1.3;stroke-linejoin:round;stroke-linecap:round}"
    ".pt{fill:none;stroke-width:2.2;stroke-linecap:round}"
    ".c-a{stroke-dasharray:1 2.5}"
    ".c-d{stroke-dasharray:7 3;stroke-width:1}"
    ".c-m{stroke-dasharray:3 2}"
    ".c-r{stroke-dasharray:1 4;stroke-width:1.8}"
    ".c-g{stroke-dasharray:6 2 1 2}"
    ".c-k{stroke-opacity:.65}"
    ".pt.c-a,.pt.c-d,.pt.c-m,.pt.c-r,.pt.c-g{stroke-dasharray:none;stroke-opacity:.45}"
    ".band{fill-opacity:.18;stroke:none}"
    ".bar.a{fill-opacity:.72}"
    ".bar.n{fill-opacity:.4}"
    ".night{fill:#555;fill-opacity:.13}"
    ".gap{fill:#CC79A7;fill-opacity:.16}"
    ".kept{fill:#56B4E9;fill-opacity:.13}"
    ".raw{fill:none;stroke:#000;stroke-width:1.1}"
    ".run path{fill:none;stroke:#D55E00;stroke-width:1.5}"
    ".run text{fill:#D55E00;font-weight:600}"
    ".hour-line{stroke:#555;stroke-width:1}"
    ".tick.minor{stroke:#aaa}"
    "svg text.hour{fill:#666}"
    ".empty{fill:#777;font-style:italic}"
    "p.clock{margin:.1em 0;font-size:12px}"
    ".warnings{border-left:4px solid #D55E00;background:#fff4ec;padding:2px 8px;margin:.4em 0}"
    ".warnings ul{margin:.2em 0;padding-left:1.2em;font:11px/1.35 ui-monospace,monospace}"
    "table.prov,table.index{border-collapse:collapse;font-size:11px;margin:.3em 0}"
    "table.prov th,table.prov td,table.index th,table.index td{padding:1px 6px;text-align:right;"
    "border-bottom:1px solid #e6e6e6}"
    "table.prov th:first-child,table.prov td:first-child{text-align:left}"
    "table.index td.flag{color:#B03A00;font-weight:700}"
    // The index scrolls on its own; dates stay on one line.
    ".index-scroll{overflow-x:auto;max-width:100%}"
    "table.index td{white-space:nowrap}"
    "table.index td:last-child{white-space:normal;min-width:22em;text-align:left}"
    "table.index th{min-width:4.5em}"
    ".stretch{white-space:nowrap}"
    "table.index th{font-weight:600;vertical-align:bottom}"
    "p.key{font-size:11px;color:#333;margin:.2em 0}"
    "pre{font-size:11px;background:#f5f5f5;padding:4px 6px;overflow-x:auto;margin:.2em 0}"
    "summary{cursor:pointer;font-weight:600;margin:.4em 0 .2em}"
    ".left-out{font-weight:600}"
    // Print: the stations follow one another, each with its panels in two
    // columns, so that no page is left mostly blank (a page per station
    // left most of the index's page blank); a station's head stays with
    // its first panels. What is folded stays folded.
    "@page{size:A4;margin:9mm}"
    "@media print{body{margin:0;max-width:none;font-size:9px}"
    "h2,p.site,.warnings,details.prov{break-after:avoid;break-inside:avoid}"
    ".panels{break-before:avoid}"
    ".panels{display:grid;grid-template-columns:1fr 1fr;column-gap:3mm}"
    "figure{margin:0 0 1mm}figcaption{font-size:8px}"
    "details.log,div.log{display:none}pre{white-space:pre-wrap}"
    "table.index{font-size:8px}}";

}  // namespace zarbet::page_parts
