/*
 * Each message is built in a line buffer and written in one call, except the two-line one, whose
 * first line goes out before log_code writes the second.
 */
#include "ingest/met_log.hpp"

#include "common/fixed_edit.hpp"

namespace zarbet {

void log_code(station_log& log, std::string_view text, int id_width)
{
    line_buffer b;
    b.text(text).i(id_width, log.station).newline();
    log.out.write(b.view());
}

void log_code2(station_log& log, std::string_view line1, std::string_view line2, int id_width)
{
    log.out.write_line(line1);
    log_code(log, line2, id_width);
}

// apply_range calls this before it overwrites the value, so the block shows the rejected one.
void log_range(station_log& log, const range_block& block, double value, double day, double hour)
{
    line_buffer b;
    b.text(block.head).i(block.head_width, log.station).newline();
    // A pressure of 1600 with 5 decimals prints as 1600.00000, filling all ten characters.
    b.text(block.limits).f(10, block.decimals, value).newline();
    b.text("   On day ").i(5, day).text(block.hour_sep).i(3, hour).newline();
    b.text(block.action).i(block.action_width, log.station).newline();
    log.out.write(b.view());
}

}  // namespace zarbet
