// node:test's describe/it/before/after for journeys: a step that fails leaves a report of the
// running application (screenshot, page console, program output) in the run's report folder and
// says where, so a failure on a loaded machine can be read afterwards instead of re-run.
import * as nodeTest from 'node:test';
import { saveFailureReport } from './harness.js';

export const { describe, after } = nodeTest;

function reported(name, fn) {
  return async function step(...args) {
    try {
      return await fn.apply(this, args);
    } catch (error) {
      const folders = await saveFailureReport(name, error).catch((failure) => [`(no report: ${failure})`]);
      for (const folder of folders) process.stderr.write(`journey failure report: ${folder}\n`);
      throw error;
    }
  };
}

export function it(name, options, fn) {
  if (typeof options === 'function') return nodeTest.it(name, reported(name, options));
  return nodeTest.it(name, options, reported(name, fn));
}

export function before(fn, options) {
  return nodeTest.before(reported('before', fn), options);
}
