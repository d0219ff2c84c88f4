/*
 * Turns key-value text into a tree of nodes in one pass and looks nodes up in it. A lexer hands
 * out texts and braces one at a time, and the parser takes a key and then asks for the token after
 * it as the value. Nesting is held on an explicit stack of unfinished blocks instead of in
 * recursion. The first error from either layer ends the parse, and no partial tree is returned.
 */
#include "games/assetto_corsa/formats/vdf.h"

#include <utility>

#include "base/text.h"

namespace vd::ac {

namespace {

enum class TokenKind { Text, Open, Close, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
};

// std::isspace would depend on the locale and be undefined for negative chars, which UTF-8 bytes
// are where char is signed.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool ends_bare_word(char c) {
    return is_space(c) || c == '{' || c == '}' || c == '"';
}

class Lexer {
  public:
    explicit Lexer(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    Result<Token> next() {
        for (;;) {
            skip_space_and_comments();
            // A default token is End, so running out of input is no error here; the parser decides
            // whether it may stop.
            if (pos_ >= text_.size()) return Token{};
            char c = text_[pos_];
            if (c == '{') return ++pos_, Token{TokenKind::Open, {}};
            if (c == '}') return ++pos_, Token{TokenKind::Close, {}};
            if (c == '"') return quoted();
            // No space, brace or quote can stand here, so the word has at least one byte and the
            // loop moves forward.
            std::string word = bare_word();
            // Platform tags ([$WIN32], [!$X360]) qualify the pair before them; every platform's pair is kept.
            if (word.size() >= 2 && word.front() == '[' && word.back() == ']') continue;
            return Token{TokenKind::Text, std::move(word)};
        }
    }

  private:
    // Runs only between tokens, so slashes inside a quoted text or a bare word such as a//b stay
    // part of it.
    void skip_space_and_comments() {
        while (pos_ < text_.size()) {
            if (is_space(text_[pos_])) {
                ++pos_;
            } else if (text_.substr(pos_).starts_with("//")) {
                std::size_t end = text_.find('\n', pos_);
                // A comment on the last line may lack a line end; npos + 1 would wrap to 0 and
                // restart the lexer.
                pos_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    Result<Token> quoted() {
        ++pos_;
        std::string out;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return Token{TokenKind::Text, std::move(out)};
            // A backslash takes the next character with it, so an escaped quote can't end the
            // text.
            if (c == '\\' && pos_ < text_.size()) {
                char e = text_[pos_++];
                switch (e) {
                    case '\\':
                        out += '\\';
                        break;
                    case '"':
                        out += '"';
                        break;
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    default:
                        // Not an escape Steam writes: keep both characters, as a path like C:\Games would be.
                        out += '\\';
                        out += e;
                }
                continue;
            }
            out += c;
        }
        return fail("a quoted text is not closed");
    }

    std::string bare_word() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && !ends_bare_word(text_[pos_]))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

VdfNode text_pair(std::string key, std::string text) {
    VdfNode node;
    node.key = std::move(key);
    node.text = std::move(text);
    return node;
}

VdfNode block(std::string key) {
    VdfNode node;
    node.key = std::move(key);
    node.is_block = true;
    return node;
}

}  // namespace

const VdfNode* VdfNode::find(std::string_view wanted) const {
    for (const VdfNode& child : children) {
        if (child.key == wanted) return &child;
    }
    return nullptr;
}

const VdfNode* find_ignoring_case(const VdfNode& root, std::initializer_list<std::string_view> keys) {
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && to_lower(a) == to_lower(b);
    };
    const VdfNode* node = &root;
    for (std::string_view key : keys) {
        const VdfNode* next = nullptr;
        for (const VdfNode& child : node->children) {
            if (same(child.key, key)) {
                next = &child;
                // The first match is final: a later pair of the same name is not tried when the
                // rest of the path is missing here.
                break;
            }
        }
        if (next == nullptr) return nullptr;
        node = next;
    }
    return node;
}

Result<VdfNode> parse_vdf(std::string_view text) {
    Lexer lexer(text);
    // The blocks being read, outermost first; a block joins its parent when it closes, so no pointer into
    // a growing list is ever held.
    std::vector<VdfNode> open;
    // The root stays at the bottom until the end, so back() is valid throughout and size 1 means
    // that no block is open.
    open.push_back(block({}));
    for (;;) {
        auto token = lexer.next();
        if (!token) return std::unexpected(token.error());
        if (token->kind == TokenKind::End) {
            if (open.size() > 1) return fail("a block is not closed");
            return std::move(open.front());
        }
        if (token->kind == TokenKind::Close) {
            if (open.size() == 1) return fail("a closing brace has no block to close");
            // Moved out before the pop destroys it; afterwards back() is the parent.
            VdfNode done = std::move(open.back());
            open.pop_back();
            open.back().children.push_back(std::move(done));
            continue;
        }
        if (token->kind == TokenKind::Open) return fail("a block has no name");

        auto value = lexer.next();
        if (!value) return std::unexpected(value.error());
        if (value->kind == TokenKind::Text) {
            open.back().children.push_back(text_pair(std::move(token->text), std::move(value->text)));
        } else if (value->kind == TokenKind::Open) {
            // The root counts too: with a limit of 64, the 64th nested block opens at size 64 and
            // the 65th is refused.
            if (open.size() > k_vdf_depth_limit) return fail("the blocks are nested too deep");
            open.push_back(block(std::move(token->text)));
        } else {
            return fail("a key has no value");
        }
    }
}

}  // namespace vd::ac
