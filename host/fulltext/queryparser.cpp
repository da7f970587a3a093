#include "host/fulltext/queryparser.h"

#include <optional>

#include "host/fulltext/internal/querylexer.h"

namespace host::fulltext {

namespace {

using Kind = QueryToken::Kind;

// Deep enough for any query a person writes, shallow enough for the stack: groups
// inside groups, and NOT, - and field names one before the other.
constexpr int kMostNesting = 64;
const QString kTooManyPrefixes = QStringLiteral("Too many NOT, - or field names in a row");

QString connectorName(const QueryToken& token) {
  switch (token.kind) {
    case Kind::And:
      return token.text == QLatin1String("&") ? token.text : QStringLiteral("AND");
    case Kind::Or:
      return QStringLiteral("OR");
    case Kind::Not:
      return QStringLiteral("NOT");
    default:
      return token.text;  // AND NOT, BUT NOT, w/5, pre/3, title:, -
  }
}

QString nearName(const Node& near) {
  return QStringLiteral("%1/%2").arg(near.ordered ? QStringLiteral("pre") : QStringLiteral("w")).arg(near.distance);
}

// What a proximity may join: a word, a phrase, or an OR of them.
bool isNearSide(const Node& node) {
  if (node.kind == Node::Kind::Words) return true;
  if (node.kind != Node::Kind::Or) return false;
  return std::all_of(node.children.begin(), node.children.end(),
                     [](const Node& child) { return child.kind == Node::Kind::Words; });
}

// The fields in which a proximity's side may be found.
FieldSet sideFields(const Node& side) {
  if (side.kind == Node::Kind::Words) return side.fields;
  FieldSet fields = 0;
  for (const Node& child : side.children) fields |= child.fields;
  return fields;
}

// left and right under an And or an Or, one level: a group of the same kind is
// taken apart, since the result is the same. The children are moved, not copied,
// so that a long chain (a OR b OR c ...) is put together in linear time.
Node combine(Node::Kind kind, Node left, Node right) {
  Node node;
  if (left.kind == kind) {
    node = std::move(left);
  } else {
    node.kind = kind;
    node.column = left.column;
    node.children.append(std::move(left));
  }
  if (right.kind == kind) {
    for (Node& child : right.children) node.children.append(std::move(child));
  } else {
    node.children.append(std::move(right));
  }
  return node;
}

// A Not stands inside an And: a Not anywhere else gets an And of its own.
void wrapNots(Node* node, bool insideAnd) {
  for (Node& child : node->children) wrapNots(&child, node->kind == Node::Kind::And);
  if (node->kind != Node::Kind::Not || insideAnd) return;
  Node wrapper;
  wrapper.kind = Node::Kind::And;
  wrapper.column = node->column;
  wrapper.children.append(std::move(*node));
  *node = std::move(wrapper);
}

class Parser {
 public:
  explicit Parser(const QList<QueryToken>& tokens) : tokens_(tokens) {}

  bool run(Node* root, QueryFault* fault) {
    std::optional<Node> found;
    bool ok = expression(&found);
    if (ok && !found && token().kind == Kind::End) ok = fail(QStringLiteral("Nothing to search for"), 1);
    if (ok && token().kind != Kind::End) ok = fail(QStringLiteral("Unbalanced parenthesis"), token().column);
    if (!ok) {
      *fault = fault_;
      return false;
    }
    *root = std::move(*found);
    wrapNots(root, false);
    return true;
  }

 private:
  const QueryToken& token() const { return tokens_[at_]; }
  const QueryToken& advance() { return tokens_[at_++]; }

  bool fail(const QString& message, int column) {
    fault_ = {message, column};
    return false;
  }

  bool startsTerm(Kind kind) const {
    return kind == Kind::Words || kind == Kind::LeftParen || kind == Kind::Scope || kind == Kind::Dates ||
           kind == Kind::Ids || kind == Kind::Minus;
  }

  // After a connector that found nothing on its right.
  bool nothingAfter(const QueryToken& connector) {
    return fail(QStringLiteral("%1 has nothing after it").arg(connectorName(connector)), connector.column);
  }

  // Lowest: a AND NOT b, a BUT NOT b, and NOT after a term.
  bool expression(std::optional<Node>* out) {
    if (!conjunction(out)) return false;
    while (*out && (token().kind == Kind::AndNot || token().kind == Kind::Not)) {
      const QueryToken& connector = advance();
      std::optional<Node> right;
      if (!conjunction(&right)) return false;
      if (!right) return nothingAfter(connector);
      Node negation;
      negation.kind = Node::Kind::Not;
      negation.column = right->column;
      negation.children.append(std::move(*right));
      **out = combine(Node::Kind::And, std::move(**out), std::move(negation));
    }
    return true;
  }

  // a AND b, a & b, a b.
  bool conjunction(std::optional<Node>* out) {
    if (!proximity(out)) return false;
    while (*out && (token().kind == Kind::And || startsTerm(token().kind))) {
      const QueryToken& connector = token();
      if (connector.kind == Kind::And) advance();
      std::optional<Node> right;
      if (!proximity(&right)) return false;
      if (!right) return nothingAfter(connector);
      **out = combine(Node::Kind::And, std::move(**out), std::move(*right));
    }
    return true;
  }

  // a w/N b, a pre/N b.
  bool proximity(std::optional<Node>* out) {
    if (!disjunction(out)) return false;
    while (*out && token().kind == Kind::Near) {
      const QueryToken& connector = advance();
      std::optional<Node> right;
      if (!disjunction(&right)) return false;
      if (!right) return nothingAfter(connector);
      if (!isNearSide(**out) || !isNearSide(*right))
        return fail(QStringLiteral("%1 joins words, phrases or OR groups of them").arg(connector.text),
                    connector.column);
      Node near;
      near.kind = Node::Kind::Near;
      near.column = (*out)->column;
      near.distance = connector.distance;
      near.ordered = connector.ordered;
      near.fields = sideFields(**out) & sideFields(*right);
      if (near.fields == 0)
        return fail(QStringLiteral("%1 cannot join words of different fields").arg(connector.text), connector.column);
      near.children = {std::move(**out), std::move(*right)};
      **out = std::move(near);
    }
    return true;
  }

  // a OR b.
  bool disjunction(std::optional<Node>* out) {
    if (!unary(out)) return false;
    while (*out && token().kind == Kind::Or) {
      const QueryToken& connector = advance();
      std::optional<Node> right;
      if (!unary(&right)) return false;
      if (!right) return nothingAfter(connector);
      **out = combine(Node::Kind::Or, std::move(**out), std::move(*right));
    }
    return true;
  }

  // -a, NOT a, title:a.
  bool unary(std::optional<Node>* out) {
    const Kind kind = token().kind;
    if (kind != Kind::Minus && kind != Kind::Not && kind != Kind::Scope) return primary(out);
    const QueryToken& prefix = advance();
    if (!startsTerm(token().kind) && token().kind != Kind::Not) return nothingAfter(prefix);
    if (++prefixes_ > kMostNesting) return fail(kTooManyPrefixes, prefix.column);
    const bool ok = unary(out);
    --prefixes_;
    if (!ok) return false;
    if (!*out) return nothingAfter(prefix);
    if (kind == Kind::Scope) {
      (*out)->column = prefix.column;
      return scope(&**out, prefix);
    }
    Node negation;
    negation.kind = Node::Kind::Not;
    negation.column = prefix.column;
    negation.children.append(std::move(**out));
    *out = std::move(negation);
    return true;
  }

  // The scope's fields on every word below that has none of its own; a
  // proximity below then looks for its sides in the fields left to both.
  bool scope(Node* node, const QueryToken& scopeToken) {
    if (node->kind == Node::Kind::Words) {
      if (node->fields == kAllFields) node->fields = scopeToken.fields;
      return true;
    }
    for (Node& child : node->children)
      if (!scope(&child, scopeToken)) return false;
    if (node->kind != Node::Kind::Near) return true;
    node->fields = sideFields(node->children[0]) & sideFields(node->children[1]);
    if (node->fields != 0) return true;
    return fail(QStringLiteral("%1 puts the two sides of %2 in different fields").arg(scopeToken.text, nearName(*node)),
                scopeToken.column);
  }

  // A word or phrase, a range, or a group in parentheses; nothing at the end of
  // the query or of a group.
  bool primary(std::optional<Node>* out) {
    out->reset();
    const QueryToken& current = token();
    switch (current.kind) {
      case Kind::Words: {
        Node node;
        node.kind = Node::Kind::Words;
        node.words = current.words;
        node.column = current.column;
        advance();
        *out = std::move(node);
        return true;
      }
      case Kind::Dates:
      case Kind::Ids: {
        Node node;
        node.kind = current.kind == Kind::Dates ? Node::Kind::Dates : Node::Kind::Ids;
        node.first = current.first;
        node.last = current.last;
        node.column = current.column;
        advance();
        *out = std::move(node);
        return true;
      }
      case Kind::LeftParen:
        return group(out);
      case Kind::And:
      case Kind::Or:
      case Kind::AndNot:
      case Kind::Near:
        return fail(QStringLiteral("%1 has nothing before it").arg(connectorName(current)), current.column);
      default:
        return true;  // ")" or the end
    }
  }

  bool group(std::optional<Node>* out) {
    const QueryToken& open = advance();
    if (++depth_ > kMostNesting) return fail(QStringLiteral("Too many parentheses inside one another"), open.column);
    if (!expression(out)) return false;
    --depth_;
    if (token().kind != Kind::RightParen) return fail(QStringLiteral("Unbalanced parenthesis"), open.column);
    if (!*out) return fail(QStringLiteral("The parentheses hold nothing"), open.column);
    advance();
    return true;
  }

  const QList<QueryToken>& tokens_;
  qsizetype at_ = 0;
  int depth_ = 0;     // groups open
  int prefixes_ = 0;  // NOT, - and scopes in a row
  QueryFault fault_;
};

}  // namespace

bool parseQuery(const QString& text, Query* query, QueryError* error) {
  QList<QueryToken> tokens;
  QueryFault fault;
  Node root;
  if (!lexQuery(text, &tokens, &fault) || !Parser(tokens).run(&root, &fault)) {
    if (error) *error = {QStringLiteral("%1 at column %2").arg(fault.message).arg(fault.column), fault.column};
    return false;
  }
  query->root = std::move(root);
  query->text = text;
  return true;
}

}  // namespace host::fulltext
