begin Form F 0 0 10 10
  f = font("A", big)
end
