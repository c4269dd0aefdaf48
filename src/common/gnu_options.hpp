// The row of an options table, the walk over GNU-style arguments and the
// option lines of a --help: "--name", "--name=value", "--name value", "-x",
// a cluster "-xy", "-oVALUE", "-o VALUE", and "--" before operands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text.hpp"

namespace zarbet {

// One option of a table; Id names it for the code that acts on it.
template <class Id>
struct option_row {
    Id id;
    char short_name;              // '\0': long form only
    std::string_view long_name;   // without the leading "--"
    std::string_view value_name;  // empty: the option takes no value
    std::string_view help;        // its line of --help, at most 56 characters
};

// The walk over the arguments for one options table and its handler:
// handler.flag(o), handler.value(o, "--name", value), handler.operand(arg)
// and handler.usage(line), which does not return.
template <class Option, std::size_t N, class Handler>
class option_walk {
public:
    option_walk(int argc, const char* const* argv, const Option (&table)[N], Handler& handler)
        : argc_(argc), argv_(argv), table_(table), handler_(handler)
    {
    }

    void walk()
    {
        bool options_end = false;
        for (int i = 1; i < argc_; ++i) {
            const std::string_view arg(argv_[i]);
            if (options_end || arg.size() < 2 || arg.front() != '-') {
                handler_.operand(arg);
            } else if (arg == "--") {
                options_end = true;
            } else if (arg[1] == '-') {
                long_option(arg, i);
            } else {
                short_cluster(arg, i);
            }
        }
    }

private:
    const Option* find_long(std::string_view name) const
    {
        for (const Option& o : table_) {
            if (o.long_name == name) return &o;
        }
        return nullptr;
    }
    const Option* find_short(char c) const
    {
        for (const Option& o : table_) {
            if (o.short_name != '\0' && o.short_name == c) return &o;
        }
        return nullptr;
    }
    // The value of an option is the next argument, which must be there.
    void next_value(const std::string& opt, const Option& o, int& i)
    {
        if (i + 1 >= argc_) handler_.usage("option " + opt + " needs " + quoted_text(o.value_name));
        handler_.value(o, opt, argv_[++i]);
    }

    // "--name", "--name=value" or "--name value".
    void long_option(std::string_view arg, int& i)
    {
        const std::string_view body = arg.substr(2);
        const std::size_t eq = body.find('=');
        const Option* o = find_long(body.substr(0, eq));
        if (o == nullptr) {
            handler_.usage("unknown option " +
                           quoted_text(eq == std::string_view::npos ? arg : arg.substr(0, eq + 2)));
        }
        std::string opt = "--";
        opt.append(o->long_name);
        if (o->value_name.empty()) {
            if (eq != std::string_view::npos) handler_.usage("option " + opt + " takes no value");
            handler_.flag(*o);
        } else if (eq != std::string_view::npos) {
            handler_.value(*o, opt, body.substr(eq + 1));
        } else {
            next_value(opt, *o, i);
        }
    }

    // "-x", a cluster "-xy", "-oVALUE" or "-o VALUE".
    void short_cluster(std::string_view arg, int& i)
    {
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const Option* o = find_short(arg[k]);
            if (o == nullptr)
                handler_.usage("unknown option " + quoted_text(std::string("-") + arg[k]));
            if (o->value_name.empty()) {
                handler_.flag(*o);
                continue;
            }
            const std::string opt = std::string("-") + o->short_name;
            if (k + 1 < arg.size()) {
                handler_.value(*o, opt, arg.substr(k + 1));
            } else {
                next_value(opt, *o, i);
            }
            return;
        }
    }

    int argc_;
    const char* const* argv_;
    const Option (&table_)[N];
    Handler& handler_;
};

template <class Option, std::size_t N, class Handler>
void walk_options(int argc, const char* const* argv, const Option (&table)[N], Handler& handler)
{
    option_walk<Option, N, Handler>(argc, argv, table, handler).walk();
}

// One line per option: "  -o, --output FILE" padded to 24 columns (or on a
// line of its own when longer), then its help.
template <class Option, std::size_t N>
std::string option_lines(const Option (&table)[N])
{
    std::string t;
    for (const Option& o : table) {
        std::string form = "  ";
        form += o.short_name != '\0' ? std::string("-") + o.short_name + ", " : "    ";
        form += "--";
        form += o.long_name;
        if (!o.value_name.empty()) {
            form += ' ';
            form += o.value_name;
        }
        if (form.size() >= 24) form += "\n";
        form.append(24 - (form.size() >= 24 ? 0 : form.size()), ' ');
        t += form;
        t += o.help;
        t += '\n';
    }
    return t;
}

}  // namespace zarbet
