begin Form F 0 0 10 10
end
begin Form G 0 0 1 1
end
