-- Neovim's own LSP client against vek-lsp: diagnostics, the quick fix, completion, hover and a
-- clean shutdown, on a command file in a directory of its own. Run headless:
--   VEK_LSP=build/vek-lsp VEK_WORK=/tmp/dir nvim --headless -u NONE -i NONE -n -c 'luafile THIS'
local lsp_program, work = os.getenv('VEK_LSP'), os.getenv('VEK_WORK')
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write('neovim_check: ' .. what .. '\n')
  end
end
local function finish()
  vim.cmd((failures == 0 and 'qall!' or 'cquit! 1'))
end

vim.fn.mkdir(work, 'p')
local path = work .. '/JOBS.DAT'
local file = io.open(path, 'wb')
file:write('input,A.SCN,output,B.SCN,report\r\ncolour,12,4,8\r\nvor\r\nvo\r\nEND\r\n')
file:close()
io.open(work .. '/A.SCN', 'wb'):close()

-- As the README sets it up (with the exit status noted for the test).
local exit_code
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = { '*.DAT', '*.dat' },
  callback = function(args)
    vim.bo[args.buf].filetype = 'vek'
    vim.bo[args.buf].omnifunc = 'v:lua.vim.lsp.omnifunc'
    VekLsp = VekLsp or vim.lsp.start_client({
      name = 'vek-lsp',
      cmd = { lsp_program },
      on_exit = function(code) exit_code = code end,
    })
    vim.lsp.buf_attach_client(args.buf, VekLsp)
  end,
})

vim.cmd('edit ' .. path)
local buf = vim.api.nvim_get_current_buf()
check(vim.bo.fileformat == 'dos', 'the CR LF file is read with fileformat=dos')
check(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end), 'no diagnostics')
local diagnostics = vim.diagnostic.get(buf)
check(#diagnostics == 2, 'two diagnostics: ' .. vim.inspect(diagnostics))
local warning = diagnostics[1]
check(warning and warning.lnum == 1 and warning.col == 0 and warning.end_col == 6 and
  warning.severity == vim.diagnostic.severity.WARN and
  warning.message:find("did you mean 'color'%?") ~= nil, 'the warning at colour: ' .. vim.inspect(warning))

local function request(method, params)
  local answers = vim.lsp.buf_request_sync(buf, method, params, 10000) or {}
  local _, answer = next(answers)
  return answer and answer.result
end

local actions = request('textDocument/codeAction', {
  textDocument = { uri = vim.uri_from_bufnr(buf) },
  range = { start = { line = 1, character = 0 }, ['end'] = { line = 1, character = 0 } },
  context = { diagnostics = {} },
}) or {}
check(#actions == 1 and actions[1].title == "Change to 'color'", 'the quick fix: ' .. vim.inspect(actions))
if actions[1] then vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16') end
check(vim.api.nvim_buf_get_lines(buf, 1, 2, true)[1] == 'color,12,4,8', 'the fix makes it color')
check(vim.wait(10000, function() return #vim.diagnostic.get(buf) == 0 end),
  'the mended file still has diagnostics: ' .. vim.inspect(vim.diagnostic.get(buf)))

local completion = request('textDocument/completion', {
  textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 3, character = 2 },
}) or {}
local labels = {}
for _, item in ipairs(completion.items or completion) do labels[item.label] = true end
check(labels.vor, 'completion after vo offers vor')

local hover = request('textDocument/hover', {
  textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 2, character = 1 },
})
local text = hover and hover.contents and hover.contents.value or ''
check(text:find('Add a 20-byte VOR or NDB record', 1, true) ~= nil, 'the manual on vor: ' .. text)

vim.lsp.stop_client(VekLsp)
check(vim.wait(10000, function() return exit_code ~= nil end), 'the server did not end')
check(exit_code == 0, 'exit status after shutdown and exit: ' .. tostring(exit_code))
finish()
