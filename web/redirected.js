// The page's redirected runs: the program run with its input from a file, or typed, and its
// output shown whole, saved or copied; and the checker, which runs it on an input and compares
// its output with another program's, byte for byte.
//
// A file is read as bytes and handed to the program as they are: it never goes through a text
// box, whose layout a large input would freeze.
'use strict';

(function () {
  const srednia = window.srednia;
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  function count(n, one, many) {
    return n.toLocaleString('en') + ' ' + (n === 1 ? one : many);
  }

  // A file that could not be read when it was to be used: in a browser, one changed since it was
  // chosen (or gone), which must be chosen again to be read anew.
  class Unread extends Error {}

  // Where bytes come from: a file chosen with the picker or dropped on the box, else the text
  // typed into its text box. A file is read each time it is used, and each time it is chosen,
  // the same file again too: the picker is emptied as it opens, so that choosing the file it
  // held is a change (and given back what it held when the choice is cancelled).
  function byteSource(box) {
    const picker = box.querySelector('input[type=file]');
    const chosen = box.querySelector('.file-chosen');
    const instead = box.querySelector('.type-instead');
    const typed = box.querySelectorAll('.typed');
    const textBox = box.querySelector('textarea');
    let file = null;  // the File chosen or dropped
    let held = null;  // what the picker held as it opened

    async function read(given) {
      try {
        return new Uint8Array(await given.arrayBuffer());
      } catch (error) {
        throw new Unread(`The file ${given.name} changed since it was chosen, or can no longer ` +
                         'be read: choose it again.');
      }
    }
    function take(given) {
      file = given;
      read(given).then((bytes) => {
        if (file === given) {
          chosen.textContent = `The file ${given.name}, ${count(bytes.length, 'byte', 'bytes')}.`;
        }
      }, (error) => {
        if (file === given) chosen.textContent = error.message;
      });
      instead.hidden = false;
      for (const element of typed) element.hidden = true;
    }
    picker.addEventListener('click', () => {
      held = picker.files;
      picker.value = '';
    });
    picker.addEventListener('cancel', () => {
      if (held && held.length > 0) picker.files = held;
    });
    picker.addEventListener('change', () => {
      if (picker.files.length > 0) take(picker.files[0]);
    });
    box.addEventListener('dragover', (event) => {
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      box.classList.add('over');
    });
    box.addEventListener('dragleave', () => box.classList.remove('over'));
    box.addEventListener('drop', (event) => {
      event.preventDefault();
      box.classList.remove('over');
      if (event.dataTransfer.files.length > 0) take(event.dataTransfer.files[0]);
    });
    instead.addEventListener('click', () => {
      file = null;
      picker.value = '';
      chosen.textContent = '';
      instead.hidden = true;
      for (const element of typed) element.hidden = false;
      textBox.focus();
    });
    return {
      bytes: () => (file ? read(file) : Promise.resolve(encoder.encode(textBox.value))),
    };
  }

  // Bytes as text, with the control bytes shown as escapes in a mark of their own when
  // `controls` is set: \r, \n (and its line break), \t, others as \xHH. Printable bytes, and the
  // UTF-8 characters they make, stay as they are.
  function visible(bytes, controls) {
    const shown = document.createDocumentFragment();
    let from = 0;
    const text = (to) => {
      if (to > from) shown.append(decoder.decode(bytes.subarray(from, to)));
    };
    for (let at = 0; controls && at < bytes.length; ++at) {
      const byte = bytes[at];
      if (byte >= 0x20 && byte !== 0x7f) continue;
      text(at);
      const mark = document.createElement('span');
      mark.className = 'control';
      mark.textContent = escapeOf(byte);
      shown.append(mark);
      if (byte === 0x0a) shown.append('\n');
      from = at + 1;
    }
    text(bytes.length);
    return shown;
  }

  function escapeOf(byte) {
    const named = {0x09: '\\t', 0x0a: '\\n', 0x0d: '\\r'};
    return named[byte] || '\\x' + byte.toString(16).padStart(2, '0');
  }

  // One byte in words: its character, or its escape, and its value.
  function describe(bytes, at) {
    if (at >= bytes.length) return 'the end of the output';
    const byte = bytes[at];
    const hex = '0x' + byte.toString(16).padStart(2, '0');
    if (byte >= 0x20 && byte < 0x7f) return `"${String.fromCharCode(byte)}" (${hex})`;
    return `${escapeOf(byte)} (${hex})`;
  }

  // The redirected run.
  const inputSource = byteSource(document.getElementById('input-source'));
  const redirect = document.getElementById('redirect');
  const redirectStatus = document.getElementById('redirect-status');
  const outputSize = document.getElementById('output-size');
  const outputBox = document.getElementById('output-box');
  const output = document.getElementById('output');
  const showControls = document.getElementById('show-controls');
  const save = document.getElementById('save');
  const copy = document.getElementById('copy');
  const copyStatus = document.getElementById('copy-status');
  let shownOutput = null;

  function showOutput() {
    output.replaceChildren(visible(shownOutput.bytes, showControls.checked));
    outputBox.scrollTop = outputBox.scrollHeight;
  }

  redirect.addEventListener('click', async () => {
    redirect.disabled = true;
    try {
      const result = await srednia.runRedirected(await inputSource.bytes());
      shownOutput = result;
      showOutput();
      redirectStatus.textContent = 'exit status ' + result.status;
      const lineEnds = result.bytes.reduce((n, byte) => n + (byte === 0x0a), 0);
      outputSize.textContent = `(${count(result.bytes.length, 'byte', 'bytes')}, ` +
                               `${count(lineEnds, 'line end', 'line ends')})`;
      save.disabled = false;
      copy.disabled = false;
      copyStatus.textContent = '';
      outputBox.scrollIntoView({block: 'nearest'});
    } catch (error) {
      shownOutput = null;
      output.replaceChildren();
      outputSize.textContent = '';
      save.disabled = true;
      copy.disabled = true;
      redirectStatus.textContent =
          error instanceof Unread ? error.message : 'The program could not be run: ' + error;
    }
    redirect.disabled = false;
  });

  showControls.addEventListener('change', () => {
    if (shownOutput) showOutput();
  });

  // The output as the file a redirected run writes: out.txt, byte for byte.
  save.addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([shownOutput.bytes], {type: 'text/plain'}));
    link.download = 'out.txt';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });

  // Through the clipboard's own interface where the browser has it (on a secure address), else
  // through a copy of the document, whose text the page gives.
  copy.addEventListener('click', async () => {
    try {
      if (!navigator.clipboard) throw new Error('no clipboard');
      await navigator.clipboard.writeText(shownOutput.text);
      copyStatus.textContent = 'Copied.';
    } catch (error) {
      const give = (event) => {
        event.clipboardData.setData('text/plain', shownOutput.text);
        event.preventDefault();
      };
      document.addEventListener('copy', give);
      const copied = document.execCommand('copy');
      document.removeEventListener('copy', give);
      copyStatus.textContent = copied ? 'Copied.' : 'The browser did not let the page copy: ' + error;
    }
  });

  // The checker.
  const checkSource = byteSource(document.getElementById('check-source'));
  const check = document.getElementById('check');
  const checkResult = document.getElementById('check-result');
  const kContext = 32;  // the bytes shown on each side of the first difference

  function paragraph(className, ...parts) {
    const element = document.createElement('p');
    if (className) element.className = className;
    element.append(...parts);
    return element;
  }

  // The bytes around `at`, the one at `at` marked (or the end, where the bytes end there).
  function context(label, bytes, at) {
    const from = Math.max(0, at - kContext);
    const to = Math.min(bytes.length, at + 1 + kContext);
    const shown = document.createElement('pre');
    shown.className = 'context';
    shown.setAttribute('aria-label', label);
    if (from > 0) shown.append('…');
    shown.append(visible(bytes.subarray(from, at), true));
    const mark = document.createElement('mark');
    mark.className = 'differs';
    if (at < bytes.length) {
      mark.append(visible(bytes.subarray(at, at + 1), true));
    } else {
      mark.textContent = '(the end)';
    }
    shown.append(mark, visible(bytes.subarray(at + 1, to), true));
    if (to < bytes.length) shown.append('…');
    return [paragraph(null, label + ', from byte offset ' + from.toLocaleString('en') + ':'),
            shown];
  }

  check.addEventListener('click', async () => {
    check.disabled = true;
    try {
      const [input, found] = await Promise.all([inputSource.bytes(), checkSource.bytes()]);
      const expected = (await srednia.runRedirected(input)).bytes;
      const shorter = Math.min(expected.length, found.length);
      let at = 0;
      while (at < shorter && expected[at] === found[at]) ++at;
      if (at === expected.length && at === found.length) {
        checkResult.replaceChildren(paragraph(
            'verdict', `It matches: the ${count(found.length, 'byte', 'bytes')} are those ` +
                       'this program writes for this input.'));
      } else {
        let line = 1;
        let lineStart = 0;
        for (let i = 0; i < at; ++i) {
          if (expected[i] === 0x0a) {
            ++line;
            lineStart = i + 1;
          }
        }
        checkResult.replaceChildren(
            paragraph('verdict', 'It does not match. The first difference is at byte offset ' +
                                 `${at.toLocaleString('en')}, line ${line}, column ` +
                                 `${at - lineStart + 1}: expected ${describe(expected, at)}, ` +
                                 `found ${describe(found, at)}.`),
            paragraph(null, `This program writes ${count(expected.length, 'byte', 'bytes')}; ` +
                            `the output checked has ${count(found.length, 'byte', 'bytes')}.`),
            ...context('Expected', expected, at), ...context('Found', found, at));
      }
    } catch (error) {
      const why = error instanceof Unread ? error.message : error;
      checkResult.replaceChildren(paragraph(null, 'The check could not be made: ' + why));
    }
    // The verdict in view, where the result begins; the result is a live region, which says it.
    checkResult.scrollIntoView({block: 'nearest'});
    check.disabled = false;
  });

  // Nothing runs where the program cannot be loaded: the buttons say why.
  if (srednia.unavailable) {
    for (const button of [redirect, check]) {
      button.disabled = true;
      button.title = srednia.unavailable;
    }
    redirectStatus.textContent = srednia.unavailable;
  }
})();
