/*
 * Compiles a URL pattern string into eight small state machines, one per URL component, and runs a
 * parsed URL through them. ConstructorParser cuts the string into component texts, and
 * compile_component takes each text through tokenize, PatternParser and ProgramBuilder, with an
 * encoder that writes literals the way a parsed URL spells them. UrlPattern::parse drives this and
 * compiles the protocol first, because the protocol decides how the path is read.
 * UrlPattern::matches then needs all eight programs to accept.
 */
#include "acl/url_pattern.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

// The URL Pattern standard (WHATWG) for constructor strings: the lenient
// tokenizer and the constructor-string parser split the string into
// components; each component is tokenized strictly, parsed into parts, and the
// parts, instead of becoming a regular expression, are compiled into a
// PatternProgram with the same language.
//
// Choices where this matcher is narrower than the standard, each refused with
// an error rather than matched differently:
// - group names are ASCII identifiers ([A-Za-z$_][A-Za-z0-9$_]*); a name that
//   runs into a non-ASCII code point is refused;
// - custom regular expressions are refused (only the spellings of the two
//   wildcards are accepted);
// - literal host-name text that holds a forbidden host code point is refused
//   rather than cut short, and literal port text must be decimal digits.
// Component strings are matched as bytes: every component of a parsed URL is
// ASCII, and literal text is canonicalised to ASCII the same way.

namespace morvik::acl {

namespace detail {

// Follows all possible states at once, byte by byte, instead of backtracking, so the work is
// bounded by steps times bytes. The program needs at least one step, since state 0 is entered
// unconditionally; ProgramBuilder::finish sees to that.
bool PatternProgram::matches(std::string_view text) const {
    const std::size_t n = steps.size();
    // mark[s] holds the generation in which state s was last added. Raising the generation for
    // each byte empties the "seen" set without clearing the vector, and 0 means never seen.
    std::vector<std::size_t> mark(n, 0);
    std::size_t generation = 1;
    std::vector<std::uint32_t> current, next, stack;
    // Adds `start` and every state reachable from it without reading a byte.
    const auto add = [&](std::vector<std::uint32_t>& list, std::uint32_t start) {
        stack.push_back(start);
        while (!stack.empty()) {
            const std::uint32_t s = stack.back();
            stack.pop_back();
            // Besides removing duplicates this ends loops that read nothing. "(.*)*" compiles to a
            // star inside a star, where fork, inner fork and jump lead back to the first fork
            // without taking a byte.
            if (mark[s] == generation) continue;
            mark[s] = generation;
            const Step& step = steps[s];
            if (step.op == Op::jump) {
                stack.push_back(step.a);
            } else if (step.op == Op::fork) {
                stack.push_back(step.b);
                stack.push_back(step.a);
            } else {
                list.push_back(s);
            }
        }
    };
    add(current, 0);
    for (char c : text) {
        ++generation;
        next.clear();
        for (std::uint32_t s : current) {
            const Step& step = steps[s];
            const bool reads = (step.op == Op::byte && step.byte == c) || step.op == Op::any ||
                               (step.op == Op::any_but && step.byte != c);
            // A reading step passes control to the step after it. The accept step reads nothing,
            // so it dies when more text follows: the program for "ab" reaches accept after "ab",
            // and the "c" of "abc" leaves no state.
            if (reads) add(next, s + 1);
        }
        std::swap(current, next);
        if (current.empty()) return false;
    }
    // Acceptance is tested only after the last byte, which makes this a match of the whole text.
    // Empty text is judged on the states reachable from step 0.
    return std::any_of(current.begin(), current.end(),
                       [&](std::uint32_t s) { return steps[s].op == Op::accept; });
}

}  // namespace detail

namespace {

using detail::PatternProgram;

std::string pattern_error(std::string_view what) {
    return "invalid URL pattern: " + std::string(what);
}

// ---------------------------------------------------------------------------
// Tokenizer

enum class TokenType {
    open,
    close,
    regexp,
    name,
    character,
    escaped_char,
    other_modifier,
    asterisk,
    end,
    invalid_char,
};

// The index is the byte where the token starts in the input, syntax included, while the value
// leaves the syntax off: ":id" at the start has index 0 and value "id". Values are views, so the
// input has to outlive the tokens.
struct Token {
    TokenType type;
    std::size_t index;
    std::string_view value;
};

// Constructor strings are split leniently, since a ':' or '(' there may be plain URL text; each
// component is then tokenized again strictly.
enum class Policy { strict, lenient };

// Length of the UTF-8 sequence at `i`; the input is valid UTF-8.
std::size_t code_point_length(std::string_view s, std::size_t i) {
    // Read from the lead byte: 0xC3 gives 2 and 0xE2 gives 3. The result is cut to what is left of
    // the string, so it never points past the end.
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(length, s.size() - i);
}

// Digits are refused in first place. That keeps ":8080" from being a group name, so a lenient pass
// yields a lone ':' that can start a port.
bool is_name_code_point(char c, bool first) {
    const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
    return start || (!first && c >= '0' && c <= '9');
}

// Returns the tokens followed by one end token, which the parsers rely on as a stopper. A failure
// is set only under the strict policy, so a lenient call does not fail.
Expected<std::vector<Token>> tokenize(std::string_view input, Policy policy) {
    std::vector<Token> tokens;
    std::size_t index = 0;
    const char* failure = nullptr;
    const auto add = [&](TokenType type, std::size_t next, std::size_t value_pos,
                         std::size_t value_length) {
        // The token records the old index, so the push has to come before the index moves on.
        tokens.push_back(Token{type, index, input.substr(value_pos, value_length)});
        index = next;
    };
    // A tokenizing error: fatal when strict, an invalid-char token when lenient.
    const auto error = [&](std::size_t next, std::size_t value_pos, const char* message) {
        if (policy == Policy::strict) {
            failure = message;
            return false;
        }
        // The invalid token covers just the offending character, and reading resumes right behind
        // it. In lenient mode "(" without a valid group becomes a one-character token and the text
        // after it is tokenized as usual.
        add(TokenType::invalid_char, next, value_pos, next - value_pos);
        return true;
    };

    while (index < input.size()) {
        const std::size_t next = index + code_point_length(input, index);
        const char c = input[index];
        const auto single = [&](TokenType type) { add(type, next, index, next - index); };
        if (c == '*') {
            single(TokenType::asterisk);
        } else if (c == '+' || c == '?') {
            single(TokenType::other_modifier);
        } else if (c == '\\') {
            if (next >= input.size()) {
                if (!error(next, index, "a backslash at the end")) break;
                continue;
            }
            const std::size_t after = next + code_point_length(input, next);
            // The value drops the backslash: an escaped '*' becomes an escaped_char token with
            // value "*", which PatternParser treats as text.
            add(TokenType::escaped_char, after, next, after - next);
        } else if (c == '{') {
            single(TokenType::open);
        } else if (c == '}') {
            single(TokenType::close);
        } else if (c == ':') {
            const std::size_t start = next;
            std::size_t pos = start;
            while (pos < input.size() && is_name_code_point(input[pos], pos == start)) ++pos;
            // In a lenient pass the name just stops at the non-ASCII character; the strict pass
            // over the component refuses it later.
            if (policy == Policy::strict && pos < input.size() &&
                static_cast<unsigned char>(input[pos]) >= 0x80) {
                failure = "a group name with a non-ASCII character";
                break;
            }
            if (pos == start) {
                if (!error(start, index, "a ':' without a group name")) break;
                continue;
            }
            add(TokenType::name, pos, start, pos - start);
        } else if (c == '(') {
            // Depth counts open parentheses, starting with the one just read. An inner group has
            // to begin with "(?", so "(a(b))" is malformed while "(a(?:b))" runs to its second
            // ')'.
            int depth = 1;
            const std::size_t start = next;
            std::size_t pos = start;
            bool bad = false;
            while (pos < input.size()) {
                const auto rc = static_cast<unsigned char>(input[pos]);
                if (rc >= 0x80 || (pos == start && rc == '?')) {
                    bad = true;
                    break;
                }
                if (rc == '\\') {
                    if (pos + 1 >= input.size() ||
                        static_cast<unsigned char>(input[pos + 1]) >= 0x80) {
                        bad = true;
                        break;
                    }
                    // An escaped character is skipped together with its backslash, so an escaped
                    // ')' does not close the group.
                    pos += 2;
                    continue;
                }
                if (rc == ')') {
                    if (--depth == 0) {
                        ++pos;
                        break;
                    }
                } else if (rc == '(') {
                    ++depth;
                    if (pos + 1 >= input.size() || input[pos + 1] != '?') {
                        bad = true;
                        break;
                    }
                }
                ++pos;
            }
            // At this point pos is one past the closing ')', so the last test catches "()": start
            // 1 and pos 2 leave length 0. An unclosed group still has a depth above 0 and is
            // caught before that subtraction counts.
            if (bad || depth != 0 || pos - start - 1 == 0) {
                if (!error(start, index, "a malformed regular expression group")) break;
                continue;
            }
            add(TokenType::regexp, pos, start, pos - start - 1);
        } else {
            single(TokenType::character);
        }
    }
    if (failure) return Unexpected{pattern_error(failure)};
    // The end token sits at the input's length with an empty value, which lets ConstructorParser
    // cut the last component up to it.
    add(TokenType::end, index, index, 0);
    return tokens;
}

// ---------------------------------------------------------------------------
// Parts of one component

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class Modifier { none, optional, zero_or_more, one_or_more };

// Fixed text uses only value and modifier; a wildcard uses prefix, suffix and name instead. With
// the pathname options "/:id?" is one wildcard part with prefix "/", so the slash is optional
// together with the segment.
struct Part {
    PartType type = PartType::fixed_text;
    std::string value;
    Modifier modifier = Modifier::none;
    std::string name;
    std::string prefix;
    std::string suffix;
};

struct Options {
    std::string_view delimiter;  // one code point or empty
    std::string_view prefix;     // one code point or empty
};
constexpr Options kDefaultOptions{"", ""};
constexpr Options kHostnameOptions{".", ""};
// The delimiter is where a named group stops; the prefix is the character that a group directly
// behind it takes in. Host names have a delimiter but no prefix, so the dot before a group stays
// fixed text there.
constexpr Options kPathnameOptions{"/", "/"};

using Encoder = std::function<Expected<std::string>(std::string_view)>;

// The regular expression a named group stands for by default, as the standard
// spells it: "[^" + the escaped delimiter + "]+?".
std::string segment_wildcard_regexp(const Options& options) {
    // For "/" this gives "[^\/]+?", and without a delimiter "[^]+?". PatternParser compares a
    // written group with this text, so a pattern that spells it out means the same as a plain
    // named group.
    std::string out = "[^";
    if (!options.delimiter.empty()) {
        if (std::string_view(".+*?^${}()[]|/\\").find(options.delimiter[0]) !=
            std::string_view::npos)
            out += '\\';
        out += options.delimiter;
    }
    out += "]+?";
    return out;
}

// Turns the strict tokens of one component into parts. Literal characters collect in pending_ and
// become one fixed part when a group, a modified brace group or the end arrives. run moves the
// parts out, so a parser is good for one run, and the text behind the tokens has to live until it
// returns.
class PatternParser {
  public:
    PatternParser(std::vector<Token> tokens, Encoder encoder, const Options& options)
        : tokens_(std::move(tokens)),
          encoder_(std::move(encoder)),
          options_(options),
          segment_regexp_(segment_wildcard_regexp(options)) {}

    Expected<std::vector<Part>> run() {
        while (index_ < tokens_.size()) {
            // The character is taken before looking for a group, since it may turn out to be that
            // group's prefix. If no group follows, it is picked up again as plain text further
            // down.
            const Token* char_token = consume(TokenType::character);
            const Token* name_token = consume(TokenType::name);
            const Token* regexp_token = consume_regexp_or_wildcard(name_token);
            if (name_token || regexp_token) {
                std::string prefix = char_token ? std::string(char_token->value) : "";
                // Only the component's prefix character belongs to the group. In a path "/:id"
                // keeps "/" as prefix, whereas in "a:id" the "a" joins the pending text and is
                // flushed ahead of the group.
                if (!prefix.empty() && prefix != options_.prefix) {
                    pending_ += prefix;
                    prefix.clear();
                }
                if (!flush_pending()) return failure();
                const Token* modifier = consume_modifier();
                if (!add_part(prefix, name_token, regexp_token, "", modifier)) return failure();
                continue;
            }
            const Token* fixed = char_token ? char_token : consume(TokenType::escaped_char);
            if (fixed) {
                pending_ += fixed->value;
                continue;
            }
            // Braces hold text, at most one group, and text again. A nested '{' is not taken by
            // any of these steps, so the check for '}' fails and the pattern is refused.
            if (consume(TokenType::open)) {
                const std::string prefix = consume_text();
                const Token* inner_name = consume(TokenType::name);
                const Token* inner_regexp = consume_regexp_or_wildcard(inner_name);
                const std::string suffix = consume_text();
                if (!consume(TokenType::close)) return unexpected_token();
                const Token* modifier = consume_modifier();
                if (!add_part(prefix, inner_name, inner_regexp, suffix, modifier)) return failure();
                continue;
            }
            // Nothing but the end may stand here; a stray '}' or a modifier with nothing before it
            // is an error. Taking the end token moves index_ to the size and so ends the loop.
            if (!flush_pending()) return failure();
            if (!consume(TokenType::end)) return unexpected_token();
        }
        return std::move(parts_);
    }

  private:
    const Token* consume(TokenType type) {
        if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
        return &tokens_[index_++];
    }
    const Token* consume_modifier() {
        const Token* t = consume(TokenType::other_modifier);
        return t ? t : consume(TokenType::asterisk);
    }
    const Token* consume_regexp_or_wildcard(const Token* name_token) {
        const Token* t = consume(TokenType::regexp);
        // An asterisk is a wildcard only where no name came before. In ":id*" it is left in place
        // for consume_modifier and means repetition.
        if (!name_token && !t) t = consume(TokenType::asterisk);
        return t;
    }
    std::string consume_text() {
        std::string out;
        while (true) {
            const Token* t = consume(TokenType::character);
            if (!t) t = consume(TokenType::escaped_char);
            if (!t) return out;
            out += t->value;
        }
    }

    // On failure the encoder's message goes to error_, which failure() reports, and out is left as
    // it was.
    bool encode(std::string_view text, std::string& out) {
        auto encoded = encoder_(text);
        if (!encoded) {
            error_ = encoded.error();
            return false;
        }
        out = std::move(*encoded);
        return true;
    }

    // The run is encoded as a whole, not character by character, because encoders such as those
    // for host and path parse it as a URL piece. The text has to be flushed before a later part is
    // pushed, or the parts would change order.
    bool flush_pending() {
        if (pending_.empty()) return true;
        Part part;
        if (!encode(pending_, part.value)) return false;
        pending_.clear();
        parts_.push_back(std::move(part));
        return true;
    }

    bool add_part(const std::string& prefix, const Token* name_token, const Token* regexp_token,
                  const std::string& suffix, const Token* modifier_token) {
        Modifier modifier = Modifier::none;
        if (modifier_token) {
            if (modifier_token->value == "?")
                modifier = Modifier::optional;
            else if (modifier_token->value == "*")
                modifier = Modifier::zero_or_more;
            else
                modifier = Modifier::one_or_more;
        }
        // Braces without a modifier only group, so "a{b}c" ends up as the single text "abc". The
        // suffix is empty here, because the first consume_text already took all the text when no
        // group interrupted it.
        if (!name_token && !regexp_token && modifier == Modifier::none) {
            pending_ += prefix;
            return true;
        }
        if (!flush_pending()) return false;
        if (!name_token && !regexp_token) {
            // "{}?" repeats nothing and adds no part.
            if (prefix.empty()) return true;
            Part part;
            part.modifier = modifier;
            if (!encode(prefix, part.value)) return false;
            parts_.push_back(std::move(part));
            return true;
        }
        std::string regexp;
        if (!regexp_token)
            regexp = segment_regexp_;
        else if (regexp_token->type == TokenType::asterisk)
            regexp = ".*";
        else
            regexp = regexp_token->value;

        Part part;
        part.modifier = modifier;
        // The kind is decided by spelling alone. ":id" without a group gets the segment text and
        // so lands here too, while "(.*)" and "*" both become the full wildcard.
        if (regexp == segment_regexp_) {
            part.type = PartType::segment_wildcard;
        } else if (regexp == ".*") {
            part.type = PartType::full_wildcard;
        } else {
            error_ = pattern_error("regular expression groups are not supported");
            return false;
        }
        // Unnamed groups are numbered "0", "1" and so on. They cannot clash with written names,
        // which may not start with a digit. The builder does not read names; they serve the
        // duplicate check below.
        if (name_token)
            part.name = name_token->value;
        else
            part.name = std::to_string(next_numeric_name_++);
        if (!names_.insert(part.name).second) {
            error_ = pattern_error("duplicate group name " + part.name);
            return false;
        }
        if (!encode(prefix, part.prefix) || !encode(suffix, part.suffix)) return false;
        parts_.push_back(std::move(part));
        return true;
    }

    Unexpected<std::string> failure() { return Unexpected{error_}; }
    Unexpected<std::string> unexpected_token() {
        const Token& t = tokens_[std::min(index_, tokens_.size() - 1)];
        if (t.type == TokenType::end) return Unexpected{pattern_error("unexpected end")};
        return Unexpected{pattern_error("unexpected '" + std::string(t.value) + "'")};
    }

    std::vector<Token> tokens_;
    Encoder encoder_;
    Options options_;
    std::string segment_regexp_;
    std::vector<Part> parts_;
    std::unordered_set<std::string> names_;
    std::string pending_;
    std::size_t index_ = 0;
    std::size_t next_numeric_name_ = 0;
    std::string error_;
};

// ---------------------------------------------------------------------------
// Parts to a program

class ProgramBuilder {
  public:
    // Appends directly to the steps of the given program, which has to outlive the builder.
    ProgramBuilder(PatternProgram& program, const Options& options)
        : steps_(program.steps), delimiter_(options.delimiter) {}

    // Emits the steps for one part behind those already present, so calling this in part order
    // gives a program that matches the parts one after another.
    void part(const Part& p) {
        if (p.type == PartType::fixed_text) {
            with_modifier(p.modifier, [&] { literal(p.value); });
            return;
        }
        const auto value = [&] { wildcard(p.type); };
        if (p.prefix.empty() && p.suffix.empty()) {
            with_modifier(p.modifier, value);
            return;
        }
        if (p.modifier == Modifier::none || p.modifier == Modifier::optional) {
            with_modifier(p.modifier, [&] {
                literal(p.prefix);
                value();
                literal(p.suffix);
            });
            return;
        }
        // prefix value (suffix prefix value)* suffix, optional as a whole for '*'.
        const auto repeated = [&] {
            // In a path "/:id+" has prefix "/" and no suffix, so this emits "/", a segment, and a
            // loop of "/" plus segment. It accepts "/a/b" but not "/a//b", since each segment
            // needs a byte.
            literal(p.prefix);
            value();
            star([&] {
                literal(p.suffix);
                literal(p.prefix);
                value();
            });
            literal(p.suffix);
        };
        if (p.modifier == Modifier::zero_or_more)
            optional(repeated);
        else
            repeated();
    }

    // Has to come last: optional, star and plus aim their exits at the step that will be emitted
    // next, and for the final part that step is this accept.
    void finish() { emit(PatternProgram::Op::accept); }

  private:
    using Op = PatternProgram::Op;

    std::uint32_t pc() const { return static_cast<std::uint32_t>(steps_.size()); }
    // Returns the new step's index and not a reference, because later pushes may move the vector's
    // storage before the step is patched.
    std::uint32_t emit(Op op, char byte = 0) {
        steps_.push_back({op, byte, 0, 0});
        return pc() - 1;
    }

    void literal(std::string_view text) {
        for (char c : text) emit(Op::byte, c);
    }
    void wildcard(PartType type) {
        // The full wildcard may match nothing and crosses delimiters. The segment wildcard below
        // needs at least one byte and stops at the delimiter: with "/" it takes "a" from "a/b".
        if (type == PartType::full_wildcard) {
            star([&] { emit(Op::any); });
            return;
        }
        plus([&] {
            if (delimiter_.empty())
                emit(Op::any);
            else
                emit(Op::any_but, delimiter_[0]);
        });
    }

    template <class F>
    void optional(F&& body) {
        // The fork leads into the body or past it. Its exit is known only once the body has been
        // emitted, so it is filled in afterwards.
        const std::uint32_t fork = emit(Op::fork);
        body();
        steps_[fork].a = fork + 1;
        steps_[fork].b = pc();
    }
    template <class F>
    void star(F&& body) {
        // For "a" repeated the layout is 0 fork to 1 or 3, 1 byte "a", 2 jump to 0. The jump
        // returns to the fork and not to the body, so each round can leave the loop.
        const std::uint32_t fork = emit(Op::fork);
        body();
        const std::uint32_t back = emit(Op::jump);
        steps_[back].a = fork;
        steps_[fork].a = fork + 1;
        steps_[fork].b = pc();
    }
    template <class F>
    void plus(F&& body) {
        // The body comes first and the fork behind it, so one pass is compulsory: 0 byte "a", 1
        // fork to 0 or 2.
        const std::uint32_t start = pc();
        body();
        const std::uint32_t fork = emit(Op::fork);
        steps_[fork].a = start;
        steps_[fork].b = pc();
    }
    template <class F>
    void with_modifier(Modifier modifier, F&& body) {
        switch (modifier) {
            case Modifier::none:
                body();
                break;
            case Modifier::optional:
                optional(body);
                break;
            case Modifier::zero_or_more:
                star(body);
                break;
            case Modifier::one_or_more:
                plus(body);
                break;
        }
    }

    std::vector<PatternProgram::Step>& steps_;
    std::string_view delimiter_;
};

// An empty pattern yields no parts and a program of accept alone, which matches only an empty
// component; "*" matches any. The returned program holds no views, so the pattern text may go away
// afterwards.
Expected<PatternProgram> compile_component(std::string_view pattern, const Encoder& encoder,
                                           const Options& options) {
    auto tokens = tokenize(pattern, Policy::strict);
    if (!tokens) return Unexpected{tokens.error()};
    PatternParser parser(std::move(*tokens), encoder, options);
    auto parts = parser.run();
    if (!parts) return Unexpected{parts.error()};
    PatternProgram program;
    ProgramBuilder builder(program, options);
    for (const Part& part : *parts) builder.part(part);
    builder.finish();
    return program;
}

constexpr std::array<std::string_view, 6> kSpecialSchemes{"ftp",   "file", "http",
                                                          "https", "ws",   "wss"};

// Runs the compiled protocol on each name, so patterns count as well as literals: "http{s}?" and
// "*" both answer true.
bool matches_a_special_scheme(const PatternProgram& protocol) {
    return std::any_of(kSpecialSchemes.begin(), kSpecialSchemes.end(),
                       [&](std::string_view s) { return protocol.matches(s); });
}

// ---------------------------------------------------------------------------
// Canonicalisation of literal text, as the URL parser would write each
// component of a special URL.

std::string without_tabs_and_newlines(std::string_view text) {
    // The URL parser drops these characters from its input. Text that goes straight to
    // percent_encode has to lose them first, or they would turn up as escapes that a parsed URL
    // lacks.
    std::string out;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    return out;
}

// Lets the URL parser judge and spell the scheme by building a throwaway URL around it; "HTTP"
// comes back as "http". Empty text stays empty, since the parser would reject it.
Expected<std::string> canonical_protocol(std::string_view value) {
    if (value.empty()) return std::string();
    auto url = Url::parse(std::string(value) + "://dummy.invalid/");
    if (!url) return Unexpected{pattern_error("bad protocol '" + std::string(value) + "'")};
    return std::string(url->scheme());
}

Expected<std::string> canonical_userinfo(std::string_view value) {
    return percent_encode(value, PercentEncodeSet::userinfo);
}

Expected<std::string> canonical_hostname(std::string_view value) {
    if (value.empty()) return std::string();
    const auto bad = [&] {
        return Unexpected{pattern_error("bad host name '" + std::string(value) + "'")};
    };
    // The length is given because the list starts with a NUL, at which a plain C string would end.
    constexpr std::string_view forbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
    // Tested before parsing: a '/' or '@' inside the text would end the host or turn part of it
    // into user info in the URL built below, and the parse would succeed with another host.
    if (value.find_first_of(forbidden) != std::string_view::npos) return bad();
    auto url = Url::parse("https://" + std::string(value) + "/");
    if (!url) return bad();
    return std::string(url->host().value_or(""));
}

// Works character by character because a literal may be just a fragment of an address with a group
// beside it, which no address parser would take. Letters become lower case, "AB" to "ab", but zero
// runs are not shortened.
Expected<std::string> canonical_ipv6_hostname(std::string_view value) {
    std::string out;
    for (char c : value) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                        (c >= 'A' && c <= 'F') || c == '[' || c == ']' || c == ':';
        if (!ok)
            return Unexpected{pattern_error("bad IPv6 host name '" + std::string(value) + "'")};
        out += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

Expected<std::string> canonical_port(std::string_view value) {
    if (value.empty()) return std::string();
    unsigned number = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return Unexpected{pattern_error("bad port '" + std::string(value) + "'")};
        number = number * 10 + static_cast<unsigned>(c - '0');
        // Checked after each digit, so number never exceeds 655359 and cannot overflow however
        // long the text is.
        if (number > 65535) return Unexpected{pattern_error("port out of range")};
    }
    // Writing the number back removes leading zeros: "0080" becomes "80", the form
    // UrlPattern::matches compares with.
    return std::to_string(number);
}

Expected<std::string> canonical_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    // Text that does not start with '/' is parsed behind a "/-" segment, which
    // is taken off again, so that relative pieces keep their form.
    const bool leading_slash = value.front() == '/';
    std::string path = leading_slash ? "" : "/-";
    // '?' and '#' are path text here, not delimiters; the path set encodes them.
    path += percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::path);
    auto url = Url::parse("https://dummy.invalid" + path);
    if (!url) return Unexpected{pattern_error("bad path '" + std::string(value) + "'")};
    std::string out(url->path());
    // For "a b" the parsed path is "/-a%20b" and the first two characters go. The path can be
    // shorter than that: "x/../.." resolves to "/", so the count is capped at its size.
    if (!leading_slash) out.erase(0, std::min<std::size_t>(2, out.size()));
    return out;
}

// Opaque paths are not parsed, so dot segments stay as written and only the characters of the
// control set are encoded.
Expected<std::string> canonical_opaque_pathname(std::string_view value) {
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::c0_control);
}

Expected<std::string> canonical_search(std::string_view value) {
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::special_query);
}

Expected<std::string> canonical_hash(std::string_view value) {
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::fragment);
}

// ---------------------------------------------------------------------------
// Constructor strings

enum Component : std::size_t {
    // Unscoped so that the names index arrays directly. The order has to agree with the list of
    // parts in UrlPattern::matches, which pairs them by position.
    protocol,
    username,
    password,
    hostname,
    port,
    pathname,
    search,
    hash
};
constexpr std::size_t kComponents = 8;
using ComponentStrings = std::array<std::optional<std::string>, kComponents>;

class ConstructorParser {
  public:
    explicit ConstructorParser(std::string_view input) : input_(input) {}

    Expected<ComponentStrings> run() {
        auto tokens = tokenize(input_, Policy::lenient);
        if (!tokens) return Unexpected{tokens.error()};
        tokens_ = std::move(*tokens);
        while (index_ < tokens_.size()) {
            // One token per round by default. change_state and rewind set this to 0, so the token
            // they point at is read again in the new state.
            increment_ = 1;
            if (tokens_[index_].type == TokenType::end) {
                // The whole string held no protocol, so it is read from the start as a hash, a
                // search or a path. UrlPattern::parse refuses such a string afterwards.
                if (state_ == State::init) {
                    rewind();
                    if (is_hash_prefix())
                        change_state(State::hash, 1);
                    else if (is_search_prefix())
                        change_state(State::search, 1);
                    else
                        change_state(State::pathname, 0);
                    index_ += increment_;
                    continue;
                }
                // Neither '@' nor a path, search or hash start turned up, so all that was scanned
                // is host and port and gets read again as such.
                if (state_ == State::authority) {
                    rewind_and_set_state(State::hostname);
                    index_ += increment_;
                    continue;
                }
                change_state(State::done, 0);
                break;
            }
            // Delimiters inside braces do not split the string: the tokens up to the matching '}'
            // are passed over and stay part of the current component.
            if (tokens_[index_].type == TokenType::open) {
                ++group_depth_;
                index_ += increment_;
                continue;
            }
            if (group_depth_ > 0) {
                if (tokens_[index_].type == TokenType::close) {
                    --group_depth_;
                } else {
                    index_ += increment_;
                    continue;
                }
            }
            if (!step()) return Unexpected{error_};
            index_ += increment_;
        }
        // A named host without a port means the scheme's default port. Left unset, the port would
        // become "*" and match any.
        if (result_[hostname] && !result_[port]) result_[port] = "";
        return std::move(result_);
    }

  private:
    enum class State {
        init,
        protocol,
        authority,
        username,
        password,
        hostname,
        port,
        pathname,
        search,
        hash,
        done,
    };

    static std::optional<std::size_t> component_of(State s) {
        switch (s) {
            case State::protocol:
                return Component::protocol;
            case State::username:
                return Component::username;
            case State::password:
                return Component::password;
            case State::hostname:
                return Component::hostname;
            case State::port:
                return Component::port;
            case State::pathname:
                return Component::pathname;
            case State::search:
                return Component::search;
            case State::hash:
                return Component::hash;
            default:
                return std::nullopt;
        }
    }

    bool step() {
        switch (state_) {
            case State::init:
                if (is_protocol_suffix()) rewind_and_set_state(State::protocol);
                break;
            case State::protocol:
                if (is_protocol_suffix()) {
                    // Has to run before change_state, while component_start_ and index_ still
                    // frame the protocol text. The answer also picks the default path later on.
                    if (!compute_protocol_matches_special()) return false;
                    // "://" leads to an authority for any scheme. Without the slashes a special
                    // scheme still gets one, while "data:x" goes on to a path.
                    State next = State::pathname;
                    std::size_t skip = 1;
                    if (next_is_authority_slashes()) {
                        next = State::authority;
                        skip = 3;
                    } else if (protocol_matches_special_) {
                        next = State::authority;
                    }
                    change_state(next, skip);
                }
                break;
            case State::authority:
                // Whether user info exists is known only once '@' is seen, so the scan looks ahead
                // and then goes back to the start of the authority.
                if (is_identity_terminator())
                    rewind_and_set_state(State::username);
                else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
                    rewind_and_set_state(State::hostname);
                break;
            case State::username:
                if (is_password_prefix())
                    change_state(State::password, 1);
                else if (is_identity_terminator())
                    change_state(State::hostname, 1);
                break;
            case State::password:
                if (is_identity_terminator()) change_state(State::hostname, 1);
                break;
            case State::hostname:
                // Colons between brackets belong to an IPv6 address, so ':' starts a port only at
                // depth 0.
                if (is_special_char(index_, "["))
                    ++ipv6_depth_;
                else if (is_special_char(index_, "]"))
                    --ipv6_depth_;
                else if (is_special_char(index_, ":") && ipv6_depth_ == 0)
                    change_state(State::port, 1);
                else
                    leave_for_pathname_search_or_hash();
                break;
            case State::port:
                leave_for_pathname_search_or_hash();
                break;
            case State::pathname:
                leave_for_search_or_hash();
                break;
            case State::search:
                if (is_hash_prefix()) change_state(State::hash, 1);
                break;
            case State::hash:
            case State::done:
                break;
        }
        return true;
    }

    // After the host, a '/' starts the path, a '?' the search and a '#' the hash.
    void leave_for_pathname_search_or_hash() {
        // The path keeps its '/', hence a skip of 0; '?' and '#' are separators and are skipped.
        if (is_pathname_start())
            change_state(State::pathname, 0);
        else
            leave_for_search_or_hash();
    }
    void leave_for_search_or_hash() {
        if (is_search_prefix())
            change_state(State::search, 1);
        else if (is_hash_prefix())
            change_state(State::hash, 1);
    }

    void change_state(State next, std::size_t skip) {
        // The finished component has to be stored before index_ moves, as its text ends at the
        // current token. The three states left out have no component, and component_of returns
        // nullopt for them.
        if (state_ != State::init && state_ != State::authority && state_ != State::done)
            result_[*component_of(state_)] = component_string();
        if (state_ != State::init && next != State::done) {
            const bool before_host = state_ == State::protocol || state_ == State::authority ||
                                     state_ == State::username || state_ == State::password;
            const bool before_path =
                before_host || state_ == State::hostname || state_ == State::port;
            if (before_host &&
                (next == State::port || next == State::pathname || next == State::search ||
                 next == State::hash) &&
                !result_[hostname])
                result_[hostname] = "";
            if (before_path && (next == State::search || next == State::hash) && !result_[pathname])
                result_[pathname] = protocol_matches_special_ ? "/" : "";
            if ((before_path || state_ == State::pathname) && next == State::hash &&
                !result_[search])
                result_[search] = "";
        }
        state_ = next;
        index_ += skip;
        component_start_ = index_;
        increment_ = 0;
    }

    void rewind() {
        index_ = component_start_;
        increment_ = 0;
    }
    void rewind_and_set_state(State s) {
        rewind();
        state_ = s;
    }

    // Looking one or two tokens ahead can pass the end. The end token is returned then, and its
    // empty value equals no delimiter.
    const Token& safe_token(std::size_t i) const {
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    // Escaped and invalid characters count as well as plain ones. A ':' or '(' that did not form a
    // group arrives as an invalid character, which is how most delimiters ':' are seen.
    bool is_special_char(std::size_t i, std::string_view value) const {
        const Token& t = safe_token(i);
        return t.value == value &&
               (t.type == TokenType::character || t.type == TokenType::escaped_char ||
                t.type == TokenType::invalid_char);
    }
    bool is_protocol_suffix() const { return is_special_char(index_, ":"); }
    bool next_is_authority_slashes() const {
        return is_special_char(index_ + 1, "/") && is_special_char(index_ + 2, "/");
    }
    bool is_identity_terminator() const { return is_special_char(index_, "@"); }
    bool is_password_prefix() const { return is_special_char(index_, ":"); }
    bool is_pathname_start() const { return is_special_char(index_, "/"); }
    bool is_hash_prefix() const { return is_special_char(index_, "#"); }
    // A '?' right after a name, a group, a '}' or an asterisk is a modifier, anywhere else it
    // starts the search: "/:id?" has none, "/x?q" has search "q". An escaped '?' passes the first
    // test and starts the search as well.
    bool is_search_prefix() const {
        if (is_special_char(index_, "?")) return true;
        if (tokens_[index_].value != "?") return false;
        if (index_ == 0) return true;
        const TokenType previous = safe_token(index_ - 1).type;
        return !(previous == TokenType::name || previous == TokenType::regexp ||
                 previous == TokenType::close || previous == TokenType::asterisk);
    }

    // Cuts the source text by token positions rather than joining values, so backslashes, colons
    // and braces survive for the strict tokenizer.
    std::string component_string() const {
        const Token& token = tokens_[index_];
        const Token& start = safe_token(component_start_);
        return std::string(input_.substr(start.index, token.index - start.index));
    }

    bool compute_protocol_matches_special() {
        auto program = compile_component(component_string(), canonical_protocol, kDefaultOptions);
        if (!program) {
            error_ = program.error();
            return false;
        }
        protocol_matches_special_ = matches_a_special_scheme(*program);
        return true;
    }

    // The tokens are views into this text, so it has to stay alive during run; the returned
    // strings are copies.
    std::string_view input_;
    std::vector<Token> tokens_;
    ComponentStrings result_;
    std::size_t component_start_ = 0;
    std::size_t index_ = 0;
    std::size_t increment_ = 1;
    int group_depth_ = 0;
    int ipv6_depth_ = 0;
    bool protocol_matches_special_ = false;
    State state_ = State::init;
    std::string error_;
};

// The bracket may stand bare, inside a brace group or behind a backslash. The answer selects the
// encoder, as canonical_hostname refuses brackets.
bool is_ipv6_pattern(std::string_view hostname) {
    return hostname.size() >= 2 &&
           (hostname.starts_with('[') || hostname.starts_with("{[") || hostname.starts_with("\\["));
}

std::optional<std::string_view> default_port_text(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return "80";
    if (scheme == "https" || scheme == "wss") return "443";
    if (scheme == "ftp") return "21";
    return std::nullopt;
}

}  // namespace

// Fails with a message if the string cannot be split, names no protocol, or has a component that
// does not compile.
Expected<UrlPattern> UrlPattern::parse(std::string_view constructor_string) {
    // The standard reads the pattern as scalar values; bad UTF-8 becomes U+FFFD.
    const std::string input = utf8_lossy(constructor_string);
    auto parsed = ConstructorParser(input).run();
    if (!parsed) return Unexpected{parsed.error()};
    ComponentStrings& strings = *parsed;
    // Without a base URL to fill it in, a pattern must name its protocol.
    if (!strings[protocol]) return Unexpected{pattern_error("no protocol, and no base URL")};

    // What the URLPatternInit steps would strip from a constructor string's pieces.
    if (strings[protocol]->ends_with(':')) strings[protocol]->pop_back();
    if (strings[search] && strings[search]->starts_with('?')) strings[search]->erase(0, 1);
    if (strings[hash] && strings[hash]->starts_with('#')) strings[hash]->erase(0, 1);
    std::array<std::string, kComponents> text;
    // A component still unset accepts anything, so a pattern without user info also matches URLs
    // that carry it.
    for (std::size_t i = 0; i < kComponents; ++i) text[i] = strings[i].value_or("*");
    // A parsed URL leaves out its scheme's default port, so "443" under "https" has to become
    // empty to match. This needs the protocol text to be exactly the scheme; with "http{s}?" a
    // written "80" stays.
    if (auto port_text = default_port_text(text[protocol]); port_text && text[port] == *port_text)
        text[port].clear();

    UrlPattern pattern;
    // Keeps the caller's bytes, not the repaired text that was compiled.
    pattern.source_ = std::string(constructor_string);
    std::string error;
    const auto build = [&](Component c, const Encoder& encoder, const Options& options) {
        auto program = compile_component(text[c], encoder, options);
        if (!program) {
            error = program.error();
            return false;
        }
        pattern.components_[c] = std::move(*program);
        return true;
    };
    if (!build(protocol, canonical_protocol, kDefaultOptions)) return Unexpected{error};
    // Decided from the compiled protocol: if it can match a special scheme, the path is split at
    // '/' and canonicalised as a path; otherwise it is opaque, and a named group there is not
    // stopped by '/'.
    const bool hierarchical = matches_a_special_scheme(pattern.components_[protocol]);
    // The chain stops at the first component that fails, so error holds that one's message.
    const bool ok = build(username, canonical_userinfo, kDefaultOptions) &&
                    build(password, canonical_userinfo, kDefaultOptions) &&
                    build(hostname,
                          is_ipv6_pattern(text[hostname]) ? Encoder(canonical_ipv6_hostname)
                                                          : Encoder(canonical_hostname),
                          kHostnameOptions) &&
                    build(port, canonical_port, kDefaultOptions) &&
                    (hierarchical ? build(pathname, canonical_pathname, kPathnameOptions)
                                  : build(pathname, canonical_opaque_pathname, kDefaultOptions)) &&
                    build(search, canonical_search, kDefaultOptions) &&
                    build(hash, canonical_hash, kDefaultOptions);
    if (!ok) return Unexpected{error};
    return pattern;
}

bool UrlPattern::matches(const Url& url) const {
    // Held in a named string because the array below stores views. A URL without a port gives
    // empty text, which is what an empty port pattern accepts.
    const std::string port_text = url.port() ? std::to_string(*url.port()) : std::string();
    // Absent host, query and fragment count as empty, so a pattern cannot tell a URL ending in a
    // bare '?' from one without a query.
    const std::array<std::string_view, kComponents> parts{
        url.scheme(), url.username(), url.password(),           url.host().value_or(""),
        port_text,    url.path(),     url.query().value_or(""), url.fragment().value_or(""),
    };
    for (std::size_t i = 0; i < kComponents; ++i)
        if (!components_[i].matches(parts[i])) return false;
    return true;
}

}  // namespace morvik::acl
