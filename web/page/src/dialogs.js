// 信息框 and 输入框 as dialogs of the page. Each returns a promise of the answer, so the
// run waits for the learner without freezing anything.

// The buttons of each 信息框 style (its lowest four bits) with the numbers a script gets.
const kButtonRows = [
  [['确定', 0]],
  [['确定', 0], ['取消', 1]],
  [['终止', 2], ['重试', 3], ['忽略', 4]],
  [['是', 5], ['否', 6], ['取消', 1]],
  [['是', 5], ['否', 6]],
  [['重试', 3], ['取消', 1]],
];

let closeOpenDialog = null;

// Ends the dialog that is open (the stop button does this): a box answers with its
// cancel button, an input box as cancelled.
export function cancelOpenDialog() {
  if (closeOpenDialog) closeOpenDialog();
}

// Shows a dialog and resolves with answerOf() once a button closes it, or with
// cancelValue for the Escape key or cancelOpenDialog().
function openModal(dialog, cancelValue, answerOf) {
  return new Promise((resolve) => {
    const finish = (value) => {
      closeOpenDialog = null;
      dialog.onclose = null;
      dialog.oncancel = null;
      if (dialog.open) dialog.close();
      resolve(value);
    };
    dialog.oncancel = (event) => { event.preventDefault(); finish(cancelValue); };
    dialog.onclose = () => finish(answerOf());
    closeOpenDialog = () => finish(cancelValue);
    dialog.returnValue = '';
    dialog.showModal();
  });
}

export function showMessageBox(title, text, style = 0) {
  const dialog = document.getElementById('信息框');
  const buttons = kButtonRows[style & 15] || kButtonRows[0];
  const defaultIndex = Math.min(((style >> 8) & 3), buttons.length - 1);
  const cancelValue = (buttons.find(([, value]) => value === 1) || buttons[buttons.length - 1])[1];
  dialog.querySelector('.box-title').textContent = title;
  dialog.querySelector('.box-text').textContent = text;
  const row = dialog.querySelector('.box-buttons');
  row.replaceChildren(...buttons.map(([label, value], index) => {
    const button = document.createElement('button');
    button.value = String(value);
    button.textContent = label;
    if (index === defaultIndex) button.classList.add('default');
    return button;
  }));
  const answer = openModal(dialog, cancelValue, () => (dialog.returnValue === '' ? cancelValue : Number(dialog.returnValue)));
  row.children[defaultIndex].focus();
  return answer;
}

// mode 1 any text, 2 whole numbers, 3 decimals, 4 password. Resolves with the text, or
// null when cancelled.
export function showInputBox(prompt, initial = '', title = '', mode = 1) {
  const dialog = document.getElementById('输入框');
  const input = dialog.querySelector('.box-input');
  const text = dialog.querySelector('.box-text');
  dialog.querySelector('.box-title').textContent = title || '请输入：';
  text.textContent = prompt;
  text.hidden = !prompt;
  input.type = mode >= 4 ? 'password' : 'text';
  input.inputMode = mode === 2 ? 'numeric' : mode === 3 ? 'decimal' : 'text';
  const allowed = mode === 2 ? /[^-0-9]/g : mode === 3 ? /[^-.0-9]/g : null;
  input.oninput = allowed ? () => { input.value = input.value.replace(allowed, ''); } : null;
  input.value = initial;
  const answer = openModal(dialog, null, () => (dialog.returnValue === 'ok' ? input.value : null));
  input.focus();
  input.select();
  return answer;
}
