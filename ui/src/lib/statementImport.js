// One statement on its way into the books: the preview the backend answers for the file, read
// with the mapping, encoding and account of the file the user settled on, and what the user chose
// for each row. Every change asks for the preview again (only the newest answer is shown); the
// import sends exactly the arguments of the preview shown, so its fingerprint holds.
// `invoke` is passed in, so the flow runs without a backend.
import { writable } from 'svelte/store';
import { newestAnswerWins } from './newestAnswer.js';
import { answerQuestion, mappingToSend } from './statementMapping.js';

/**
 * What the user chose for one preview row: whether it is imported, the other account and
 * description when changed from the proposal (null: as proposed), and whether it is the
 * transaction of the books it duplicates rather than a new one.
 * @typedef {{ticked: boolean, accountId: string | null, description: string | null, match: boolean}} RowChoice
 */

/** The choices a preview starts with: every row ticked but the likely duplicates. */
export function initialChoices(preview) {
  return preview.rows.map((row) => ({ ticked: !row.duplicate, accountId: null, description: null, match: false }));
}

/** Whether the row can be said to be the transaction it duplicates (one entered by hand). */
export const canMatch = (row) => row.duplicate?.kind === 'Likely';

/** The `choice` argument of import_statement: the ticked rows and what was changed in them. */
export function choiceOf(preview, choices) {
  const rows = [];
  preview.rows.forEach((row, index) => {
    const chosen = choices[index];
    if (!chosen?.ticked) return;
    if (chosen.match && canMatch(row)) {
      rows.push({ row: index, match: row.duplicate.transaction_id });
      return;
    }
    const sent = { row: index };
    if (chosen.accountId !== null && chosen.accountId !== row.other_account_id) sent.account_id = chosen.accountId;
    if (chosen.description !== null && chosen.description !== row.booked_description) {
      sent.description = chosen.description;
    }
    rows.push(sent);
  });
  return { fingerprint: preview.fingerprint, rows };
}

/** The preview's rows and unread lines in the file's order: {row, index} or {unread}. */
export function linesInOrder(preview) {
  const lines = [
    ...preview.rows.map((row, index) => ({ line: row.line, row, index })),
    ...(preview.unread ?? []).map((unread) => ({ line: unread.line, unread })),
  ];
  return lines.sort((a, b) => a.line - b.line);
}

/** The questions asked so far that the user has not answered yet. */
export function openQuestions(questions, answered) {
  return questions.filter((question) => !(question.subject in answered));
}

// The questions asked so far with those of a new preview: a mapping given by the user is not
// questioned again, but what the first proposal asked must still be answered.
function withQuestions(known, preview) {
  const added = (preview.questions ?? []).filter((question) => !known.some((k) => k.subject === question.subject));
  return added.length > 0 ? [...known, ...added] : known;
}

// The mapping members each question decides: changing one in the mapping answers it.
const DECIDES = {
  date_order: ['date_order'],
  decimal_mark: ['decimal_mark'],
  positive_is_money_out: ['positive_is_money_out'],
  money_columns: ['money_out_column', 'money_in_column'],
};

/** The subjects a changed mapping answers (true: the mapping holds the answer). */
export function answersIn(before, after) {
  const answers = {};
  for (const [subject, members] of Object.entries(DECIDES)) {
    if (members.some((member) => before?.[member] !== after[member])) answers[subject] = true;
  }
  return answers;
}

const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

/** What the register says after an import; `skipped` counts the duplicates left out. */
export function importNotice(answer, skipped) {
  let text = `Imported ${plural(answer.imported, 'transaction', 'transactions')}, ${plural(skipped, 'duplicate', 'duplicates')} skipped`;
  if (answer.matched > 0)
    text += `, ${answer.matched} matched to ${answer.matched === 1 ? 'one' : 'ones'} in the books`;
  return text;
}

/**
 * The import of the statement at `path` into the account `accountId`. `state` holds the
 * preview shown, the choices, the answered questions, whether a preview is on its way, and the
 * last failure.
 * @param {{invoke: (command: string, args: object) => Promise<any>, path: string, accountId: string}} options
 */
export function createStatementImport({ invoke, path, accountId }) {
  const EMPTY = { preview: null, choices: [], questions: [], answered: {}, loading: false, error: null, mapping: null };
  const state = writable(EMPTY);
  let current = EMPTY;
  // The arguments of the preview asked for last: the import repeats them.
  let args = { path, account_id: accountId };
  let shownArgs = null;
  const startRequest = newestAnswerWins();

  function set(changes) {
    current = { ...current, ...changes };
    state.set(current);
  }

  // `keep(answer)` gives the choices to keep for the new preview; none: they start afresh.
  async function load(changes, keep = null) {
    args = { ...args, ...changes };
    const asked = args;
    const isNewest = startRequest();
    set({ loading: true, error: null, mapping: args.mapping ?? current.mapping });
    try {
      const preview = await invoke('preview_statement', asked);
      if (!isNewest()) return;
      shownArgs = asked;
      const choices = keep?.(preview) ?? initialChoices(preview);
      set({
        preview,
        choices,
        loading: false,
        mapping: preview.mapping,
        questions: withQuestions(current.questions, preview),
      });
    } catch (error) {
      if (!isNewest()) return;
      set({ loading: false, error });
    }
  }

  const open = () => load({});

  /** The rows read with another mapping (the user changed a column or a convention). */
  function changeMapping(mapping) {
    set({ answered: { ...answersIn(current.mapping, mapping), ...current.answered } });
    return load({ mapping: mappingToSend(mapping) });
  }

  /** The file read in another encoding; a mapping given keeps the encoding it reads with. */
  function changeEncoding(encoding) {
    const changes = { encoding };
    if (args.mapping) changes.mapping = { ...args.mapping, encoding };
    return load(changes);
  }

  /** Another account of a file that holds several. */
  function chooseStatement(statement) {
    return load({ statement });
  }

  /** The user's answer to a question; the rows are read with it, whichever choice it is. */
  function answer(subject, choice) {
    const mapping = current.mapping;
    set({ answered: { ...current.answered, [subject]: choice } });
    // A file without a mapping (QIF) is told its date order on its own.
    if (!mapping) return subject === 'date_order' ? load({ date_order: choice }) : Promise.resolve();
    return load({ mapping: mappingToSend(answerQuestion(mapping, subject, choice)) });
  }

  function changeRow(index, changes) {
    const choices = current.choices.slice();
    choices[index] = { ...choices[index], ...changes };
    set({ choices });
  }

  const tick = (index, ticked) => changeRow(index, ticked ? { ticked } : { ticked, match: false });
  const chooseAccount = (index, accountId) => changeRow(index, { accountId });
  // Matching a duplicate takes it in, as that transaction.
  const match = (index, on) => changeRow(index, on ? { match: true, ticked: true } : { match: false });

  /**
   * A rule was added: the rows are read again so they follow it. The user's choices stay, but
   * a row the new rule now decides shows the rule's account and description.
   */
  function ruleAdded(ruleId) {
    const before = current.choices;
    return load({}, (preview) => {
      if (preview.rows.length !== before.length) return null;
      return preview.rows.map((row, index) =>
        row.rule_id === ruleId ? { ...before[index], accountId: null, description: null } : before[index],
      );
    });
  }

  /** Whether Import can be pressed: a preview shown, nothing pending, every question answered. */
  function ready() {
    const { preview, loading, error, questions, answered } = current;
    return Boolean(preview) && !loading && !error && openQuestions(questions, answered).length === 0;
  }

  /** Imports the chosen rows: the answer and how many duplicates were left out. */
  async function importChosen() {
    const { preview, choices } = current;
    const choice = choiceOf(preview, choices);
    const skipped = preview.rows.filter((row, index) => row.duplicate && !choices[index].ticked).length;
    const answer = await invoke('import_statement', { ...shownArgs, choice });
    return { answer, skipped };
  }

  return {
    state,
    open,
    changeMapping,
    changeEncoding,
    chooseStatement,
    answer,
    tick,
    chooseAccount,
    match,
    ruleAdded,
    ready,
    importChosen,
  };
}
