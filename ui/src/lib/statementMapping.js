// A CSV statement's mapping as the import dialog shows and edits it: which column holds what,
// the conventions of its numbers and dates, and the answers to the questions the rows could not
// decide. Plain functions over the mapping object the backend sends and takes.

/** The encodings a statement can be read in, as the backend names them. */
export const ENCODINGS = Object.freeze([
  { value: 'UTF-8', name: 'UTF-8' },
  { value: 'windows-1252', name: 'Windows-1252 (Western)' },
  { value: 'ISO-8859-1', name: 'ISO-8859-1 (Latin-1)' },
  { value: 'windows-1250', name: 'Windows-1250 (Central European)' },
]);

export const DATE_ORDERS = Object.freeze([
  { value: 'DayMonthYear', name: 'Day first (31/12/2024)' },
  { value: 'MonthDayYear', name: 'Month first (12/31/2024)' },
  { value: 'YearMonthDay', name: 'Year first (2024-12-31)' },
]);

export const DECIMAL_MARKS = Object.freeze([
  { value: 'Point', name: 'Decimal point (1,234.56)' },
  { value: 'Comma', name: 'Decimal comma (1.234,56)' },
]);

/** The three ways a statement gives its money. */
export const MONEY_LAYOUTS = Object.freeze([
  { value: 'amount', name: 'One amount column' },
  { value: 'out_in', name: 'Money out and money in columns' },
  { value: 'direction', name: 'An amount and a direction column' },
]);

// The mapping's optional column members: absent when unused (the backend refuses null).
const OPTIONAL_COLUMNS = [
  'amount_column',
  'money_out_column',
  'money_in_column',
  'direction_column',
  'balance_column',
  'reference_column',
];

const hasColumn = (value) => value !== null && value !== undefined;

/** The mapping as the backend reads it: unused column members left out. */
export function mappingToSend(mapping) {
  const sent = { ...mapping, description_columns: [...(mapping.description_columns ?? [])] };
  for (const key of OPTIONAL_COLUMNS) if (!hasColumn(sent[key])) delete sent[key];
  return sent;
}

/** How the mapping reads the money: 'amount', 'out_in' or 'direction'. */
export function moneyLayoutOf(mapping) {
  if (hasColumn(mapping.money_out_column) || hasColumn(mapping.money_in_column)) return 'out_in';
  if (hasColumn(mapping.direction_column)) return 'direction';
  return 'amount';
}

// The first column not already taken, for a role that needs one.
function freeColumn(mapping, count, taken) {
  const used = new Set([mapping.date_column, ...mapping.description_columns, ...taken].filter(hasColumn));
  for (let column = 0; column < count; column += 1) if (!used.has(column)) return column;
  return 0;
}

/**
 * The mapping reading its money another way; the columns it already names are kept where they
 * fit (an amount column stays the amount; money out becomes the amount).
 */
export function withMoneyLayout(mapping, layout, columnCount) {
  const next = { ...mapping };
  const amount = mapping.amount_column ?? mapping.money_out_column ?? mapping.money_in_column;
  for (const key of ['amount_column', 'money_out_column', 'money_in_column', 'direction_column']) delete next[key];
  if (layout === 'out_in') {
    const out = mapping.money_out_column ?? amount ?? freeColumn(mapping, columnCount, []);
    next.money_out_column = out;
    next.money_in_column = mapping.money_in_column ?? freeColumn(mapping, columnCount, [out]);
  } else {
    next.amount_column = amount ?? freeColumn(mapping, columnCount, []);
    if (layout === 'direction') {
      next.direction_column = mapping.direction_column ?? freeColumn(mapping, columnCount, [next.amount_column]);
    }
  }
  return next;
}

/** The mapping with the user's answer to one of the preview's questions. */
export function answerQuestion(mapping, subject, choice) {
  switch (subject) {
    case 'date_order':
      return { ...mapping, date_order: choice };
    case 'decimal_mark':
      return { ...mapping, decimal_mark: choice };
    case 'positive_is_money_out':
      return { ...mapping, positive_is_money_out: choice === 'true' };
    case 'money_columns': {
      // The proposal reads the first of the two columns as money out; the other answer swaps them.
      const first = Math.min(mapping.money_out_column, mapping.money_in_column);
      const second = Math.max(mapping.money_out_column, mapping.money_in_column);
      const outFirst = choice === 'out_then_in';
      return { ...mapping, money_out_column: outFirst ? first : second, money_in_column: outFirst ? second : first };
    }
    default:
      return mapping;
  }
}

/** The choice the mapping makes for a question's subject, as the question names it. */
export function questionValue(mapping, subject) {
  switch (subject) {
    case 'date_order':
      return mapping.date_order;
    case 'decimal_mark':
      return mapping.decimal_mark;
    case 'positive_is_money_out':
      return String(Boolean(mapping.positive_is_money_out));
    case 'money_columns':
      return mapping.money_out_column < mapping.money_in_column ? 'out_then_in' : 'in_then_out';
    default:
      return null;
  }
}

/** What a question's choice means, in words. */
export function choiceCaption(subject, choice) {
  const named = (list) => list.find((item) => item.value === choice)?.name;
  switch (subject) {
    case 'date_order':
      return named(DATE_ORDERS) ?? choice;
    case 'decimal_mark':
      return named(DECIMAL_MARKS) ?? choice;
    case 'positive_is_money_out':
      return choice === 'true' ? 'Yes: positive amounts are money spent' : 'No: positive amounts are money received';
    case 'money_columns':
      return choice === 'out_then_in' ? 'Money out comes first, then money in' : 'Money in comes first, then money out';
    default:
      return choice;
  }
}

const headingOf = (headings, column) => headings[column] ?? `Column ${column + 1}`;

/** The mapping in one line, for the section's folded heading. */
export function describeMapping(mapping, headings) {
  const named = (column) => `“${headingOf(headings, column)}”`;
  const parts = [`date ${named(mapping.date_column)}`];
  if (mapping.description_columns.length > 0) {
    parts.push(`description ${mapping.description_columns.map(named).join(' + ')}`);
  }
  const layout = moneyLayoutOf(mapping);
  if (layout === 'out_in') {
    if (hasColumn(mapping.money_out_column)) parts.push(`money out ${named(mapping.money_out_column)}`);
    if (hasColumn(mapping.money_in_column)) parts.push(`money in ${named(mapping.money_in_column)}`);
  } else {
    parts.push(`amount ${named(mapping.amount_column)}`);
    if (layout === 'direction') parts.push(`direction ${named(mapping.direction_column)}`);
  }
  const order = { DayMonthYear: 'day first', MonthDayYear: 'month first', YearMonthDay: 'year first' };
  parts.push(order[mapping.date_order] ?? mapping.date_order);
  parts.push(mapping.decimal_mark === 'Comma' ? 'decimal comma' : 'decimal point');
  if (mapping.positive_is_money_out) parts.push('positive is money out');
  parts.push(mapping.encoding);
  return parts.join(', ');
}

/** Each column's role under the mapping, for the captions above the sample lines. */
export function columnRoles(mapping, count) {
  const roles = Array.from({ length: count }, () => '');
  const put = (column, role) => {
    if (hasColumn(column) && column < count) roles[column] = roles[column] ? `${roles[column]}, ${role}` : role;
  };
  put(mapping.date_column, 'date');
  mapping.description_columns.forEach((column) => put(column, 'description'));
  put(mapping.amount_column, 'amount');
  put(mapping.money_out_column, 'money out');
  put(mapping.money_in_column, 'money in');
  put(mapping.direction_column, 'direction');
  put(mapping.balance_column, 'balance');
  put(mapping.reference_column, 'reference');
  return roles;
}
